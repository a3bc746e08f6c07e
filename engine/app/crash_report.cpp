#include "engine/app/crash_report.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <link.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "engine/app/renderer.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/user_folders.h"

namespace vesk::app {

CrashReportTargetData CrashReportTarget;

namespace {

constexpr size_t kMostStackWords = 4096;
constexpr int kMostAddressLines = 40;
constexpr size_t kLineBytes = 160;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The product's texts, read before a crash can happen.
const char* gTitle = "";
const char* gVersion = "";
alignas(16) char gAltStack[64 * 1024];

// A line built in a fixed buffer; text past its end is cut.
struct Line {
    char text[kLineBytes];
    size_t size = 0;
    void Add(const char* s) {
        while (*s && size < kLineBytes - 2) text[size++] = *s++;
    }
    void Decimal(unsigned long long value, int width) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        while (n < width) digits[n++] = '0';
        while (n > 0 && size < kLineBytes - 2) text[size++] = digits[--n];
    }
    void Hex(unsigned long long value, int width = 1) {
        char digits[20];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value);
        while (n < width) digits[n++] = '0';
        while (n > 0 && size < kLineBytes - 2) text[size++] = digits[--n];
    }
    void WriteTo(int fd) {
        text[size++] = '\r';
        text[size++] = '\n';
        ssize_t ignored = write(fd, text, size);
        (void)ignored;
    }
};

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long days, int& year, int& month, int& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

unsigned long long ModuleOffset(uintptr_t address) {
    const CrashReportTargetData& t = CrashReportTarget;
    return address >= t.moduleBase && address < t.moduleEnd ? address - t.moduleBase : 0;
}

// Whether the page holding `address` is mapped; a system call, safe in a handler.
bool Mapped(const void* address) {
    const uintptr_t page = static_cast<uintptr_t>(getpagesize());
    unsigned char resident = 0;
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~(page - 1));
    return mincore(start, page, &resident) == 0;
}

// Reads one word of a stack: any word there may lie in a sanitizer's guard zone, which is
// expected of a scan that looks at everything.
__attribute__((no_sanitize("address"))) uintptr_t ReadWord(const uintptr_t* at) { return *at; }

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

int FindModule(dl_phdr_info* info, size_t, void* data) {
    // The first object listed is the program itself.
    auto* target = static_cast<CrashReportTargetData*>(data);
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        low = std::min<uintptr_t>(low, info->dlpi_addr + ph.p_vaddr);
        high = std::max<uintptr_t>(high, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    if (high > low) {
        target->moduleBase = low;
        target->moduleEnd = high;
    }
    return 1;
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    CrashFacts facts;
    facts.signal = signal;
    facts.code = info ? info->si_code : 0;
    facts.faultAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    // A signal sent with kill() or sigqueue() carries the sender's pid where a fault has its address.
    if (info && info->si_code <= 0) facts.sender = info->si_pid;
    facts.self = getpid();
#if defined(__x86_64__)
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        facts.instruction = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
        facts.stack = reinterpret_cast<const uintptr_t*>(uc->uc_mcontext.gregs[REG_RSP]);
        facts.stackWords = kMostStackWords;
        if (signal == SIGSEGV) {
            // The page-fault error code: bit 1 a write, bit 4 an instruction fetch.
            const unsigned long long err = static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_ERR]);
            facts.accessKnown = true;
            facts.access = (err & 16) ? 8 : (err & 2) ? 1 : 0;
        }
    }
#endif
    const int saved = errno;
    WriteCrashReport(facts);
    errno = saved;
    // The handler was installed to run once: the signal now takes its normal course.
    raise(signal);
}

}  // namespace

bool WriteCrashReport(const CrashFacts& facts) {
    // As every file the game writes in the player's folder: a link is not followed and a pipe
    // not waited on, and only a plain file is emptied and takes the report.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    const int fd = open(CrashReportTarget.path, flags, 0600);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return false;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int year = 1970, month = 1, day = 1;
    const long long seconds = now.tv_sec;
    const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const long long inDay = seconds - days * 86400;
    CivilFromDays(days, year, month, day);

    Line head;
    head.Add(gTitle);
    head.Add(" ");
    head.Add(gVersion);
    head.Add(" crashed at ");
    head.Decimal(static_cast<unsigned long long>(year), 4);
    head.Add("-");
    head.Decimal(static_cast<unsigned long long>(month), 2);
    head.Add("-");
    head.Decimal(static_cast<unsigned long long>(day), 2);
    head.Add(" ");
    head.Decimal(static_cast<unsigned long long>(inDay / 3600), 2);
    head.Add(":");
    head.Decimal(static_cast<unsigned long long>(inDay / 60 % 60), 2);
    head.Add(":");
    head.Decimal(static_cast<unsigned long long>(inDay % 60), 2);
    head.Add(" UTC");
    head.WriteTo(fd);

    if (GraphicsStatusLine[0]) {
        Line status;
        status.Add(GraphicsStatusLine);
        status.WriteTo(fd);
    }
    if (facts.signal) {
        Line what;
        what.Add("Signal ");
        what.Decimal(static_cast<unsigned long long>(facts.signal), 1);
        what.Add(" (");
        what.Add(SignalName(facts.signal));
        what.Add(") at 0x");
        what.Hex(facts.instruction);
        what.Add(" (exe+0x");
        what.Hex(ModuleOffset(facts.instruction));
        what.Add(")");
        what.WriteTo(fd);
    }
    if (facts.signal && facts.code <= 0) {
        // Another process, or this one (through raise or abort), sent the signal: there was no fault.
        Line sent;
        if (facts.self != 0 && facts.sender == facts.self) {
            sent.Add(facts.signal == SIGABRT ? "The game stopped itself: one of its own checks failed"
                                             : "Raised by the game itself");
        } else {
            sent.Add("Sent by process ");
            sent.Decimal(static_cast<unsigned long long>(facts.sender), 1);
        }
        sent.WriteTo(fd);
    } else if (facts.accessKnown) {
        Line access;
        access.Add(facts.access == 1 ? "Writing" : facts.access == 8 ? "Executing" : "Reading");
        access.Add(" address 0x");
        access.Hex(facts.faultAddress);
        access.WriteTo(fd);
    }
    if (facts.stack) {
        Line title;
        title.Add("Possible return addresses (exe offsets):");
        title.WriteTo(fd);
        int lines = 0;
        const size_t words = std::min(facts.stackWords, kMostStackWords);
        for (size_t i = 0; i < words && lines < kMostAddressLines; ++i) {
            // Each new page of the stack is asked for first: the scan ends where mapped memory does.
            const uintptr_t at = reinterpret_cast<uintptr_t>(facts.stack + i);
            if ((i == 0 || at % static_cast<uintptr_t>(getpagesize()) == 0) && !Mapped(facts.stack + i)) break;
            const uintptr_t value = ReadWord(facts.stack + i);
            if (value < CrashReportTarget.moduleBase || value >= CrashReportTarget.moduleEnd) continue;
            Line line;
            line.Add("  exe+0x");
            line.Hex(value - CrashReportTarget.moduleBase);
            line.WriteTo(fd);
            ++lines;
        }
    }
    close(fd);
    return true;
}

void InstallCrashReport() {
    const std::string path = UserFolderEntry("crash.txt").string();
    const size_t n = std::min(path.size(), sizeof CrashReportTarget.path - 1);
    std::memcpy(CrashReportTarget.path, path.data(), n);
    CrashReportTarget.path[n] = 0;
    dl_iterate_phdr(FindModule, &CrashReportTarget);
    gTitle = ProductInfo::Current().title ? ProductInfo::Current().title : "";
    gVersion = ProductInfo::Current().version ? ProductInfo::Current().version : "";

    stack_t alt{};
    alt.ss_sp = gAltStack;
    alt.ss_size = sizeof gAltStack;
    sigaltstack(&alt, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace vesk::app

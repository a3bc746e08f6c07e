#pragma once
// A system library opened while the program runs instead of when it starts. The libraries
// the program needs only after its first screen (the web client's, the keyring's) are opened
// this way, so the start neither loads them nor fails without them. An opened library stays
// open until the program ends, so the functions found in it stay valid everywhere.
namespace vesk {

class SharedLibrary {
public:
    // Opens the library by its file name with its version, as the system installs it
    // ("libcurl.so.4"); IsOpen says whether it could be.
    explicit SharedLibrary(const char* soname);

    bool IsOpen() const { return handle_ != nullptr; }

    // Points `function` at the library's function of that name; false (and null) when the
    // library is not open or has no such function. The caller names the function's type,
    // taken from the library's own header (decltype(&curl_easy_init)).
    template <typename Function>
    bool Find(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(Address(name));
        return function != nullptr;
    }

private:
    void* Address(const char* name) const;

    void* handle_ = nullptr;
};

}  // namespace vesk

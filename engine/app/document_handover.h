#pragma once
// The hand-over of a document from a second copy of the program to the one already
// running: a Unix-domain socket in the user's private runtime folder, named after the
// window class. Each side checks that the other runs as the same user.
//
// A message is the tag (4 bytes, little-endian), the path's length in bytes (4 bytes,
// little-endian, 1 to 65535) and the UTF-8 path; the receiver answers one byte, 1 when
// it opened the document and 0 when it refused the message.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vesk::app {

// The socket for a window class: "$XDG_RUNTIME_DIR/<class>.sock" with every character
// outside letters, digits, '.', '-' and '_' replaced by '_'; empty without a runtime
// folder, with an empty class, or when the path would be too long for a socket.
std::filesystem::path DocumentSocketPath(const std::string& windowClass);

class DocumentListener {
public:
    DocumentListener() = default;
    DocumentListener(const DocumentListener&) = delete;
    DocumentListener& operator=(const DocumentListener&) = delete;
    ~DocumentListener() { Close(); }

    // Listens at the path; a socket left behind by a copy that died is replaced, one
    // that still answers is not.
    bool Listen(const std::filesystem::path& socketPath, std::string& error);
    // Takes every waiting hand-over without blocking and opens each accepted document.
    void Receive(const std::function<void(const std::filesystem::path&)>& open);
    void Close();
    bool Listening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

// Sends a document to the copy listening at the path and waits until it has handled it;
// true when it opened the document.
bool SendDocument(const std::filesystem::path& socketPath, const std::filesystem::path& document, uint32_t tag);

}  // namespace vesk::app

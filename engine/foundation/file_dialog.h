#pragma once
// The system's Open and Save As windows, shown through zenity.
//
// A caller fills a FileDialogRequest and calls ShowFileDialog, which blocks until the
// player has chosen a file or cancelled. Script tools use it to open and save scripts
// and macros.
#include <string>
#include <utility>
#include <vector>

namespace vesk {

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    // Makes a request with one file type (named "Files" with the pattern "*.*" when not
    // given) followed by "All files"; title, file name and default extension stay empty.
    explicit FileDialogRequest(unsigned long owner = 0, std::string filterName = {}, std::string filterPattern = {},
                               std::string startFolder = {});

    unsigned long owner = 0;  // the X11 window the dialog belongs to (modal to it); 0 for none
    std::string title;        // empty leaves the system's title
    // The file-type list in order: (name, pattern), a pattern holding masks separated by ";".
    std::vector<std::pair<std::string, std::string>> filters;
    bool addAllFiles = true;        // adds "All files" with "*.*" after the filters
    std::string startFolder;        // empty, or a folder that doesn't exist, leaves the system's choice
    std::string fileName;           // the suggested file name (save only)
    std::string defaultExtension;   // added to a chosen name without one (save only); a leading "." is ignored
};

// The chosen file's full path, or an empty text when the player cancelled or the dialog
// could not be shown. In the latter case error (when given) gets the reason, such as
// "can't show the file dialog: zenity is not installed"; without it the reason goes to
// standard error. A cancel leaves error empty.
std::string ShowFileDialog(FileDialogMode mode, const FileDialogRequest& request, std::string* error = nullptr);

}  // namespace vesk

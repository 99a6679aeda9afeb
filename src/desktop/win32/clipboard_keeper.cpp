// Keeping the clipboard after the process ends on Windows: the system holds
// the data once it is set, whoever set it.
#include "desktop/clipboard_keeper.h"

#include <windows.h>

namespace desktop {

KeeperSplit split_for_clipboard_keeper() { return {}; }

void end_clipboard_keeper_command(int) {}

bool keep_clipboard_text(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           nullptr, 0);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
    if (!memory) return false;
    auto* wide = static_cast<wchar_t*>(GlobalLock(memory));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide, length);
    wide[length] = L'\0';
    GlobalUnlock(memory);
    // Another program may hold the clipboard open for a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            CloseClipboard();
            if (!set) GlobalFree(memory);
            return set;
        }
        Sleep(25);
    }
    GlobalFree(memory);
    return false;
}

}  // namespace desktop

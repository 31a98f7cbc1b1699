#pragma once

#include <QString>

// The project's own web pages named in messages and on the splash window.
namespace Links {
inline constexpr const char* kBase = "https://heatkeeper.example";
inline constexpr const char* kUpdates = "https://heatkeeper.example/cd";
inline constexpr const char* kImport = "https://heatkeeper.example/import.html";
inline constexpr const char* kUsbHelp = "https://heatkeeper.example/usb";

inline QString cdPage()
{
    return QString::fromLatin1(kUpdates);
}
inline QString importPage()
{
    return QString::fromLatin1(kImport);
}
inline QString usbPage()
{
    return QString::fromLatin1(kUsbHelp);
}
} // namespace Links

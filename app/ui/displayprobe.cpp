/*
 * Turns environment variables into a list of displays, and tests a display by connecting to it and
 * dropping the connection at once. DisplaysTried fills in kinds and names; DisplayProblem passes a
 * target to the X11 or the Wayland check, which gives nothing on success or a message with the
 * display and the cause.
 */
#include "app/ui/displayprobe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Qt's platform names that its Wayland plugins answer to: "wayland", "wayland-egl" and the like.
bool IsWaylandPlatform(const std::string& Platform) { return Platform.starts_with("wayland"); }

std::optional<std::string> X11Problem(const std::string& Display) {
  if (Display.empty()) return "cannot open an X display (DISPLAY is unset)";
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(Display.c_str(), &screen);
  // xcb_connect returns a connection object even when it fails, so the error is read from the
  // object, and the object is released in both cases.
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (error == 0) return std::nullopt;
  std::string why;
  switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      why = "not a display name";
      break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      why = "no such screen";
      break;
    case XCB_CONN_ERROR:
      why = "no X server accepts the connection";
      break;
    default:
      why = "X connection error " + std::to_string(error);
  }
  return "cannot open display " + Display + " (" + why + ")";
}

std::optional<std::string> WaylandProblem(const std::string& Display, const std::string& RuntimeFolder) {
  const std::string name = Display.empty() ? "wayland-0" : Display;
  const std::string said = "cannot open Wayland display " + name + " (";
  if (!name.starts_with("/") && RuntimeFolder.empty()) return said + "XDG_RUNTIME_DIR is unset)";
  const std::string path = name.starts_with("/") ? name : RuntimeFolder + "/" + name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has to fit together with its terminating zero: where sun_path holds 108 bytes, 107
  // characters fit and 108 do not.
  if (path.size() >= sizeof address.sun_path) return said + "socket path too long: " + path + ")";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return said + std::strerror(errno) + ")";
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Kept before close, which may overwrite errno; it has a meaning only when connect failed.
  const int error = errno;
  close(fd);
  if (connected) return std::nullopt;
  return said + std::strerror(error) + ": " + path + ")";
}

}  // namespace

std::vector<TDisplayTarget> DisplaysTried(const std::function<std::string(const char*)>& Variable) {
  std::vector<TDisplayTarget> tried;
  if (const std::string platforms = Variable("QT_QPA_PLATFORM"); !platforms.empty()) {
    for (size_t start = 0; start <= platforms.size();) {
      // Without a further ';' find gives npos, which min turns into the end of the text. For
      // "wayland;xcb" the parts end at 7 and 11, and the next start, 12, ends the loop.
      const size_t end = std::min(platforms.find(';', start), platforms.size());
      const std::string platform = platforms.substr(start, end - start);
      const std::string name = platform.substr(0, platform.find(':'));
      if (name == "xcb")
        tried.push_back({TDisplayKind::X11, Variable("DISPLAY")});
      else if (IsWaylandPlatform(name))
        tried.push_back({TDisplayKind::Wayland, Variable("WAYLAND_DISPLAY")});
      else if (!name.empty())
        tried.push_back({TDisplayKind::OtherPlatform, name});
      start = end + 1;
    }
    // Returned even when no name was found, as for ";": a platform list that is set rules out the
    // two variables below.
    return tried;
  }
  if (const std::string wayland = Variable("WAYLAND_DISPLAY"); !wayland.empty())
    tried.push_back({TDisplayKind::Wayland, wayland});
  if (const std::string x11 = Variable("DISPLAY"); !x11.empty()) tried.push_back({TDisplayKind::X11, x11});
  return tried;
}

std::optional<std::string> DisplayProblem(const TDisplayTarget& Target,
                                          const std::function<std::string(const char*)>& Variable) {
  switch (Target.Kind) {
    case TDisplayKind::X11:
      return X11Problem(Target.Name);
    case TDisplayKind::Wayland:
      return WaylandProblem(Target.Name, Variable("XDG_RUNTIME_DIR"));
    case TDisplayKind::OtherPlatform:
      break;
  }
  // Nothing was tested here, so no problem is reported.
  return std::nullopt;
}

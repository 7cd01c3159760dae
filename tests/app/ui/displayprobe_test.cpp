// Whether the window can be shown: the displays Qt would try, from the environment, and why one
// cannot be reached, asked of real sockets in a temporary folder and an X display nobody serves.
#include "app/ui/displayprobe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/tempfolder.h"

namespace {

namespace fs = std::filesystem;

using TEnvironment = std::map<std::string, std::string>;

std::function<std::string(const char*)> From(const TEnvironment& Environment) {
  return [&Environment](const char* Name) {
    const auto found = Environment.find(Name);
    return found == Environment.end() ? std::string() : found->second;
  };
}

TEST(DisplaysTried, QtsPlatformFirstThenWaylandThenX11) {
  using K = TDisplayKind;
  const struct {
    TEnvironment Environment;
    std::vector<TDisplayTarget> Tried;
  } cases[] = {
      {{}, {}},
      {{{"DISPLAY", ":0"}}, {{K::X11, ":0"}}},
      {{{"WAYLAND_DISPLAY", "wayland-1"}}, {{K::Wayland, "wayland-1"}}},
      {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-1"}}, {{K::Wayland, "wayland-1"}, {K::X11, ":0"}}},
      {{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, {{K::OtherPlatform, "offscreen"}}},
      {{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}}, {{K::X11, ":0"}}},
      {{{"QT_QPA_PLATFORM", "xcb"}}, {{K::X11, ""}}},
      {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "w"}, {"QT_QPA_PLATFORM", "wayland-egl:option=1;xcb;vnc:size=8x8"}},
       {{K::Wayland, "w"}, {K::X11, ":0"}, {K::OtherPlatform, "vnc"}}},
      {{{"QT_QPA_PLATFORM", ";;"}}, {}},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<TDisplayTarget> tried = DisplaysTried(From(c.Environment));
    EXPECT_EQ(tried, c.Tried) << ::testing::PrintToString(c.Environment);
  }
}

// An X display number with neither a socket nor a lock file: no server has it.
std::string UnservedXDisplay() {
  for (int number = 600; number < 1000; ++number) {
    const std::string n = std::to_string(number);
    if (fs::exists("/tmp/.X11-unix/X" + n) || fs::exists("/tmp/.X" + n + "-lock")) continue;
    std::ifstream unixSockets("/proc/net/unix");
    bool abstract = false;
    for (std::string line; std::getline(unixSockets, line);)
      abstract = abstract || line.ends_with("@/tmp/.X11-unix/X" + n);
    if (!abstract) return ":" + n;
  }
  return "";
}

// A listening Unix socket at Path, as a compositor's, for as long as it lives.
class TListeningSocket {
 public:
  explicit TListeningSocket(const std::string& Path) : FFd(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Path.c_str(), sizeof address.sun_path - 1);
    FListening = bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(FFd, 1) == 0;
  }
  ~TListeningSocket() { close(FFd); }
  bool Listening() const { return FListening; }

 private:
  int FFd;
  bool FListening = false;
};

TEST(DisplayProblem, SaysWhyEachKindCannotBeReached) {
  const TTempFolder runtime;
  const TListeningSocket compositor(runtime / "wayland-5");
  ASSERT_TRUE(compositor.Listening());
  std::ofstream(runtime / "wayland-6");  // a file, not a socket
  const std::string unserved = UnservedXDisplay();
  ASSERT_FALSE(unserved.empty());
  const TEnvironment environment = {{"XDG_RUNTIME_DIR", runtime.Path().string()}};
  const std::string folder = runtime.Path().string();
  using K = TDisplayKind;
  const struct {
    TDisplayTarget Target;
    std::optional<std::string> Problem;
  } cases[] = {
      {{K::Wayland, "wayland-5"}, std::nullopt},
      {{K::Wayland, folder + "/wayland-5"}, std::nullopt},
      {{K::Wayland, "wayland-4"},
       "cannot open Wayland display wayland-4 (No such file or directory: " + folder + "/wayland-4)"},
      {{K::Wayland, "wayland-6"},
       "cannot open Wayland display wayland-6 (Connection refused: " + folder + "/wayland-6)"},
      {{K::Wayland, ""}, "cannot open Wayland display wayland-0 (No such file or directory: " + folder + "/wayland-0)"},
      {{K::X11, unserved}, "cannot open display " + unserved + " (no X server accepts the connection)"},
      {{K::X11, "no display here"}, "cannot open display no display here (not a display name)"},
      {{K::X11, ""}, "cannot open an X display (DISPLAY is unset)"},
      {{K::OtherPlatform, "offscreen"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayProblem(c.Target, From(environment)), c.Problem) << c.Target.Name;
  const TEnvironment none;
  EXPECT_EQ(DisplayProblem({K::Wayland, "wayland-5"}, From(none)),
            "cannot open Wayland display wayland-5 (XDG_RUNTIME_DIR is unset)");
}

}  // namespace

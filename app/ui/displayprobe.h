// Whether the window can be shown. Qt ends the program (status 134) when none of the platforms it
// tries can reach its display, as with a stale DISPLAY left by an ended ssh session; the program
// asks first, and runs in the console instead.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class TDisplayKind { Wayland, X11, OtherPlatform };

struct TDisplayTarget {
  TDisplayKind Kind = TDisplayKind::X11;
  std::string Name;  // WAYLAND_DISPLAY or DISPLAY (empty: unset), or the other platform's name

  bool operator==(const TDisplayTarget&) const = default;
};

// The displays Qt tries, in its order, from the environment (Variable gives a variable's value,
// empty when unset): the platforms QT_QPA_PLATFORM lists (separated by ';', each with options
// after ':') when it is set; otherwise Wayland where WAYLAND_DISPLAY is set, then X11 where DISPLAY
// is set. None: there is no display.
std::vector<TDisplayTarget> DisplaysTried(const std::function<std::string(const char*)>& Variable);

// Why Target cannot be reached, in a few words: "cannot open display :97 (no X server accepts the
// connection)". Nothing when it can, and for another platform, which is left to Qt. An X display
// is asked with a whole connection (its server's answer, authorisation included); a Wayland
// display only for its socket (the libwayland rule: WAYLAND_DISPLAY, by default "wayland-0", in
// XDG_RUNTIME_DIR unless it is an absolute path).
std::optional<std::string> DisplayProblem(const TDisplayTarget& Target,
                                          const std::function<std::string(const char*)>& Variable);

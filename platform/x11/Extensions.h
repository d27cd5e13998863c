// The X extensions the gauge uses (the window's outline, the monitors), spoken on the XCB side
// of the connection. Their questions go out together with the atoms' and are answered while
// the form is made, instead of a round trip each before the window can map.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Platform.h"

namespace plat::x11 {

// The monitors in a RandR GetMonitors reply, or in a Xinerama QueryScreens reply; whole
// replies as the server sent them. Counts that run past the reply are read no further.
std::vector<TMonitor> ParseRandrMonitors(std::span<const uint8_t> reply);
std::vector<TMonitor> ParseXineramaScreens(std::span<const uint8_t> reply);

// The shapes a window has.
constexpr uint8_t ShapeBounding = 0, ShapeInput = 2;

class TExtensions {
 public:
  // Asks whether the server has SHAPE and RANDR; nothing is awaited yet.
  TExtensions(xcb_connection_t* connection, xcb_window_t root);
  ~TExtensions();
  TExtensions(const TExtensions&) = delete;
  TExtensions& operator=(const TExtensions&) = delete;

  // Takes the answers (which came with whatever reply was awaited since) and sends the
  // versions' questions and the first monitors' question, which nothing waits for yet.
  void AskVersions();

  bool HasShape() const { return FShapeOpcode != 0; }
  // The input shape came with SHAPE 1.1.
  bool HasInputShape();
  // RandR 1.5's monitors; none from an older server.
  std::vector<TMonitor> RandrMonitors();
  // Xinerama's screens; none where it is off.
  std::vector<TMonitor> XineramaScreens();

  // The window's shape of this kind (bounding or input) becomes these rectangles, or the
  // plain rectangle with none.
  void SetShape(xcb_window_t window, uint8_t kind, std::span<const xcb_rectangle_t> rectangles);

 private:
  xcb_connection_t* FConnection;
  xcb_window_t FRoot;
  uint8_t FShapeOpcode = 0;  // 0: the server has no such extension
  uint8_t FRandrOpcode = 0;
  std::optional<unsigned> FShapeVersion;  // the question's sequence number until answered
  std::optional<bool> FInputShape;
  std::optional<unsigned> FRandrVersion;
  std::optional<unsigned> FFirstMonitors;
  std::optional<bool> FRandrMonitors;  // RandR 1.5 or later

  // RandR's question for the active monitors; its sequence number.
  unsigned AskMonitors();
  // A reply whole, or nothing for an error: the error is the server's answer.
  std::vector<uint8_t> Reply(unsigned sequence);
};

}  // namespace plat::x11

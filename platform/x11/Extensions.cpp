#include "x11/Extensions.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace plat::x11 {

namespace {

// XCB keeps each extension's opcode per connection, keyed by these.
xcb_extension_t ShapeId{"SHAPE", 0};
xcb_extension_t RandrId{"RANDR", 0};
xcb_extension_t XineramaId{"XINERAMA", 0};

// Minor opcodes.
constexpr uint8_t ShapeQueryVersion = 0, ShapeRectangles = 1, ShapeMask = 2;
constexpr uint8_t RandrQueryVersion = 0, RandrGetMonitors = 42;
constexpr uint8_t XineramaIsActive = 4, XineramaQueryScreens = 5;
constexpr uint8_t ShapeSet = 0, ShapeUnsorted = 0;

constexpr size_t ReplyHeader = 32;

template <typename T>
T Read(std::span<const uint8_t> bytes, size_t at) {
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

template <typename T>
void Put(uint8_t* bytes, size_t at, T value) {
  std::memcpy(bytes + at, &value, sizeof value);
}

enum TAnswer : bool { NoReply = false, WithReply = true };

// Sends one extension request: `fixed` starts with the four header bytes XCB fills in, `more`
// follows it. Returns the request's sequence number. A request answered is checked, so that
// its error comes back to the one waiting for the answer; one without an answer reports its
// error as Xlib reports any other.
unsigned Send(xcb_connection_t* connection, xcb_extension_t* extension, uint8_t minor, std::span<uint8_t> fixed,
              std::span<const uint8_t> more, TAnswer answer) {
  static constexpr uint8_t Padding[4] = {};
  const xcb_protocol_request_t request{3, extension, minor, answer == WithReply ? uint8_t{0} : uint8_t{1}};
  // Two entries before the request's own are XCB's to use.
  std::array<iovec, 5> parts{};
  parts[2] = {fixed.data(), fixed.size()};
  parts[3] = {const_cast<uint8_t*>(more.data()), more.size()};
  parts[4] = {const_cast<uint8_t*>(Padding), (4 - (fixed.size() + more.size()) % 4) % 4};
  return xcb_send_request(connection, answer == WithReply ? XCB_REQUEST_CHECKED : 0, parts.data() + 2, &request);
}

}  // namespace

std::vector<TMonitor> ParseRandrMonitors(std::span<const uint8_t> reply) {
  std::vector<TMonitor> monitors;
  if (reply.size() < ReplyHeader) return monitors;
  const uint32_t count = Read<uint32_t>(reply, 12);
  size_t at = ReplyHeader;
  // Each: name, primary, automatic, number of outputs, x, y, width, height, millimetres; the outputs.
  constexpr size_t Info = 24;
  for (uint32_t i = 0; i < count && reply.size() - at >= Info; ++i) {
    const bool primary = reply[at + 4] != 0;
    const uint16_t outputs = Read<uint16_t>(reply, at + 6);
    const int x = Read<int16_t>(reply, at + 8), y = Read<int16_t>(reply, at + 10);
    const int width = Read<uint16_t>(reply, at + 12), height = Read<uint16_t>(reply, at + 14);
    monitors.push_back({{x, y, x + width, y + height}, primary});
    at += Info;
    if (reply.size() - at < size_t{outputs} * 4) break;
    at += size_t{outputs} * 4;
  }
  return monitors;
}

std::vector<TMonitor> ParseXineramaScreens(std::span<const uint8_t> reply) {
  std::vector<TMonitor> monitors;
  if (reply.size() < ReplyHeader) return monitors;
  const uint32_t count = Read<uint32_t>(reply, 8);
  // Each: x, y, width, height. Screen 0 is the one desktops treat as the main one.
  for (size_t i = 0, at = ReplyHeader; i < count && reply.size() - at >= 8; ++i, at += 8) {
    const int x = Read<int16_t>(reply, at), y = Read<int16_t>(reply, at + 2);
    const int width = Read<uint16_t>(reply, at + 4), height = Read<uint16_t>(reply, at + 6);
    monitors.push_back({{x, y, x + width, y + height}, i == 0});
  }
  return monitors;
}

TExtensions::TExtensions(xcb_connection_t* connection, xcb_window_t root) : FConnection(connection), FRoot(root) {
  xcb_prefetch_extension_data(FConnection, &ShapeId);
  xcb_prefetch_extension_data(FConnection, &RandrId);
}

TExtensions::~TExtensions() {
  // Answers never asked for are taken, so that XCB does not keep them.
  for (const std::optional<unsigned>& sequence : {FShapeVersion, FRandrVersion, FFirstMonitors})
    if (sequence) xcb_discard_reply(FConnection, *sequence);
}

void TExtensions::AskVersions() {
  if (const xcb_query_extension_reply_t* shape = xcb_get_extension_data(FConnection, &ShapeId);
      shape && shape->present) {
    FShapeOpcode = shape->major_opcode;
    uint8_t ask[4] = {};
    FShapeVersion = Send(FConnection, &ShapeId, ShapeQueryVersion, ask, {}, WithReply);
  }
  if (const xcb_query_extension_reply_t* randr = xcb_get_extension_data(FConnection, &RandrId);
      randr && randr->present) {
    FRandrOpcode = randr->major_opcode;
    // The version we speak, 1.5, the first with monitors; then the monitors themselves.
    uint8_t version[12] = {};
    Put<uint32_t>(version, 4, 1);
    Put<uint32_t>(version, 8, 5);
    FRandrVersion = Send(FConnection, &RandrId, RandrQueryVersion, version, {}, WithReply);
    FFirstMonitors = AskMonitors();
  }
  xcb_flush(FConnection);
}

std::vector<uint8_t> TExtensions::Reply(unsigned sequence) {
  xcb_generic_error_t* error = nullptr;
  void* reply = xcb_wait_for_reply(FConnection, sequence, &error);
  std::free(error);
  if (!reply) return {};
  const auto* bytes = static_cast<const uint8_t*>(reply);
  uint32_t length = 0;
  std::memcpy(&length, bytes + 4, sizeof length);
  std::vector<uint8_t> whole(bytes, bytes + ReplyHeader + size_t{length} * 4);
  std::free(reply);
  return whole;
}

bool TExtensions::HasInputShape() {
  if (!FInputShape) {
    const std::vector<uint8_t> reply = FShapeVersion ? Reply(*std::exchange(FShapeVersion, std::nullopt))
                                                     : std::vector<uint8_t>{};
    const auto major = reply.empty() ? 0 : Read<uint16_t>(reply, 8), minor = reply.empty() ? 0 : Read<uint16_t>(reply, 10);
    FInputShape = major > 1 || (major == 1 && minor >= 1);
  }
  return *FInputShape;
}

std::vector<TMonitor> TExtensions::RandrMonitors() {
  if (FRandrVersion) {
    const std::vector<uint8_t> reply = Reply(*std::exchange(FRandrVersion, std::nullopt));
    const uint32_t major = reply.empty() ? 0 : Read<uint32_t>(reply, 8);
    const uint32_t minor = reply.empty() ? 0 : Read<uint32_t>(reply, 12);
    FRandrMonitors = major > 1 || (major == 1 && minor >= 5);
  }
  if (FFirstMonitors) {
    // Asked with the version: taken even when the server turned out too old for it.
    const unsigned sequence = *std::exchange(FFirstMonitors, std::nullopt);
    if (FRandrMonitors.value_or(false)) return ParseRandrMonitors(Reply(sequence));
    xcb_discard_reply(FConnection, sequence);
  }
  if (!FRandrMonitors.value_or(false)) return {};
  return ParseRandrMonitors(Reply(AskMonitors()));
}

unsigned TExtensions::AskMonitors() {
  uint8_t monitors[12] = {};
  Put<uint32_t>(monitors, 4, FRoot);
  monitors[8] = 1;  // the active ones
  return Send(FConnection, &RandrId, RandrGetMonitors, monitors, {}, WithReply);
}

std::vector<TMonitor> TExtensions::XineramaScreens() {
  const xcb_query_extension_reply_t* xinerama = xcb_get_extension_data(FConnection, &XineramaId);
  if (!xinerama || !xinerama->present) return {};
  uint8_t ask[4] = {};
  const unsigned active = Send(FConnection, &XineramaId, XineramaIsActive, ask, {}, WithReply);
  uint8_t screens[4] = {};
  const unsigned listed = Send(FConnection, &XineramaId, XineramaQueryScreens, screens, {}, WithReply);
  const std::vector<uint8_t> state = Reply(active);
  if (state.empty() || Read<uint32_t>(state, 8) == 0) {
    xcb_discard_reply(FConnection, listed);
    return {};
  }
  return ParseXineramaScreens(Reply(listed));
}

void TExtensions::SetShape(xcb_window_t window, uint8_t kind, std::span<const xcb_rectangle_t> rectangles) {
  if (!FShapeOpcode) return;
  if (rectangles.empty()) {
    // Operation, kind, two unused, the window, the offset and no mask: the plain rectangle.
    uint8_t mask[20] = {};
    mask[4] = ShapeSet;
    mask[5] = kind;
    Put<uint32_t>(mask, 8, window);
    Send(FConnection, &ShapeId, ShapeMask, mask, {}, NoReply);
    return;
  }
  // Operation, kind, ordering, one unused, the window, the offset; the rectangles.
  uint8_t set[16] = {};
  set[4] = ShapeSet;
  set[5] = kind;
  set[6] = ShapeUnsorted;
  Put<uint32_t>(set, 8, window);
  Send(FConnection, &ShapeId, ShapeRectangles, set,
       {reinterpret_cast<const uint8_t*>(rectangles.data()), rectangles.size_bytes()}, NoReply);
}

}  // namespace plat::x11

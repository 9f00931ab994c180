// The gauge screen's size and the whole zooms it is shown at, for every window system.
#pragma once

namespace platform {

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 286;

// The largest whole zoom (in device pixels per frame-buffer pixel) at which the picture
// takes at most four fifths of the available screen area (`width` x `height` logical
// pixels); at least 1.
int ZoomForScreen(int width, int height, double devicePixelRatio);

// The largest whole zoom at which the picture fits into `width` x `height` device pixels;
// at least 1.
int ZoomToFit(int width, int height);

}  // namespace platform

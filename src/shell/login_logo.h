#pragma once

#include <QImage>

// The sign-in screen's logo, decoded from its PNG straight to the size shown:
// twice 56 pixels high. It is the first image the process reads, which also
// looks through the image plugins' folders, so a program may have it decoded
// on a thread of its own while the rest of its start goes on.
namespace LoginLogo {

// Starts decoding the logo on a thread of its own; once, after the
// application object is made.
void prepare();
// The logo: the prepared one (waiting for it) or, without one, decoded here.
// Null when the asset cannot be read.
QImage image();

}  // namespace LoginLogo

#pragma once
// The pad's B as a window's cancel.

namespace qz {

// The pad's B this frame. The interface library also reads Escape as its cancel input, which
// the keyboard's own rules handle instead.
bool PadCancelPressed();

}  // namespace qz

#pragma once
// The pad's B as a window's cancel.

namespace qz {

// The pad's B this frame. The interface library also reads Escape as its cancel input, which
// the keyboard's own rules handle instead.
bool PadCancelPressed();
// Escape or the pad's B this frame: what closes a question's popup as its cancel button does.
bool CancelPressed();

}  // namespace qz

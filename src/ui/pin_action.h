#pragma once

// What the keyboard's action key does in a PIN field: move on to the next
// field, or submit.
enum class PinAction { next, done };

#pragma once

// The keypad fields of the sales screen, in their order.
enum class ClassicField { quantity, value, discount, reference };

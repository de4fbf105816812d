#pragma once

// The form of the previewed sheet and the roll width of its PDF.
enum class PreviewLayout { mm58, mm80 };

// The one source of a target that exists to hold a precompiled header.

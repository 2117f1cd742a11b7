// Symbol visibility of the host libraries. Every host library is built with hidden visibility, so
// only what is marked here is part of its interface.
#pragma once

#define KVX_EXPORT __attribute__((visibility("default")))

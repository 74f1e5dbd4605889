#pragma once

#include <QtGlobal>

// The pictures live in a resource object that a static link would drop unless
// something refers to it; every window calls this before loading its layout.
inline void EnsureUiResources() {
  Q_INIT_RESOURCE(resources);
}

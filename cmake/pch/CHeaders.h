/* The C sources' precompiled header (the LZMA SDK decoder in core is the only C code). */
#pragma once
#include <stddef.h>

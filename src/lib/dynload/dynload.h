// Libraries that only a few commands need (HTTP downloads, archives) are opened on first use
// instead of at start-up: the dynamic loader's relocation work for them and their dozens of
// dependencies would otherwise be paid by every run of tq.
#pragma once

namespace tq::lib::dynload {

// The address of `symbol` in the shared library `soname` (opened once per process, kept open);
// null when the library or the symbol cannot be found. Thread-safe.
void* Symbol(const char* soname, const char* symbol);

// The loader's text for the last failure to open `soname`; empty when it opened.
const char* OpenError(const char* soname);

}  // namespace tq::lib::dynload

// Inside a forwarding entry point named like the library's function `name`: `real`, that
// function of the library `soname` (resolved once; null when the library or symbol is missing).
#define TQ_DYNLOAD_REAL(soname, name) \
  static const auto real =            \
      reinterpret_cast<decltype(&::name)>(::tq::lib::dynload::Symbol(soname, #name))

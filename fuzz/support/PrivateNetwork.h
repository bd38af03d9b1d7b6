#pragma once
// Fuzz targets that let the client fetch run in a network namespace of their own, in which only
// the loopback interface exists: whatever address a fuzzed answer names (redirects, pictures),
// nothing leaves the machine and every connect to an outside address fails at once.
namespace gsfuzz {

// Enters the namespace (once per process; needs root or CAP_SYS_ADMIN) and brings its loopback
// interface up. Returns whether the process now runs in it; when not, the targets skip the parts
// that fetch, and say so once.
bool enterPrivateNetwork();

} // namespace gsfuzz

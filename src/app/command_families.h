#pragma once

namespace nem {

class CNemBase;

// Registers the command handlers of the presentation, text and sound families.
void RegisterCommandFamilies(CNemBase& nem);

}  // namespace nem

// Template expansion.
#pragma once

// Allocates the work buffers of the template engine.
void InitTemplateUnit();

/*
 * Holds the run's single template state, created on first use.
 */
#include "template/template_run_state.h"

TemplateRunState& TemplateRun() {
  static TemplateRunState state;
  return state;
}

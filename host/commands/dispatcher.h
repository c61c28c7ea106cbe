#pragma once
// The native command dispatcher: the nine commands by their exact names, their
// arguments taken in the table's order, quick ones answered on the main thread
// and long ones on a worker.
#include "framework/request.h"

namespace quillet::commands {

// False for a name that is not one of the nine: the framework then answers
// "Command <name> not found".
bool dispatch_command(framework::Request& request);

}  // namespace quillet::commands

// A domain file that reaches the application state through its parent folder: refused. The
// compiler would find it (a quoted include looks in the file's own folder first), so the layer
// test refuses every include that climbs with "..".
#include "../state/app_state.hpp"

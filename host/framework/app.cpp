// The builder: the command sets, the application and this platform's engine.
#include "app.h"

#include "application.h"
#include "engine.h"

namespace quillet::framework {

Builder& Builder::plugin(const CommandSet& set) {
  router_.add(set);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  router_.set_handler(std::move(handler));
  return *this;
}

Builder& Builder::automation(bool allowed) {
  automation_ = allowed;
  return *this;
}

// The router is filled before the Application is made, which keeps only a reference to it.
int Builder::run(AppContext context) {
  router_.add(path_commands());
  router_.add(event_commands());
  router_.add(window_commands());
  Application app(std::move(context), router_, automation_);
  auto engine = make_engine(app);
  if (!engine) return 1;
  app.attach(engine.get());
  const int status = engine->run();
  // The engine is declared after the app, so it is destroyed first; clearing the pointer here
  // keeps the app's services from holding a dead one.
  app.attach(nullptr);
  return status;
}

}  // namespace quillet::framework

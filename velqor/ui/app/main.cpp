// bin/velqor: the window program.
#include <QApplication>

#include "velqor/link/tb_manager.h"
#include "velqor/ui/app/velqor_app.h"
#include "velqor/ui/description/web_engine_setup.h"

int main(int argc, char** argv) {
  // The description editor's web views need their set-up before the QApplication exists.
  PrepareWebEngine();
  QApplication application(argc, argv);
  AppSetup setup(TbManager());
  setup.startWebEngine = true;
  CVelqorApp velqor{std::move(setup)};
  return velqor.Run();
}

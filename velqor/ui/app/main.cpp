// bin/velqor: the window program.
#include <QApplication>

#include "velqor/link/tb_manager.h"
#include "velqor/ui/app/velqor_app.h"

int main(int argc, char** argv) {
  // The web views of the description editor share one drawing context; set before the QApplication.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  CVelqorApp velqor{AppSetup(TbManager())};
  return velqor.Run();
}

// Must not compile: jotwell_core may not use widgets.
#include <QtWidgets/QWidget>
int probe() {
    return sizeof(QWidget);
}

#include "windows/Timbrado.h"
#include "windows/uMain.h"

void TfMain::btnTimbrarClick() {
    // A copy: the records survive the list reload that follows a stored stamp.
    const TSeleccion seleccion = Seleccion();
    if (!seleccion.factura)
        return;
    if (!TimbrarSeleccion(this, seleccion))
        return;
    LoadFacturas(seleccion.factura->id);
    btnXmlAndPdf->click();
}

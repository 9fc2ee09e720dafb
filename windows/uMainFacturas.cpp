// The invoice list of the main window: loads, selection, lines and complement details,
// the editor hand-over and deleting.
#include "windows/uMain.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "cfdi/PacFiles.h"
#include "records/CartaPorte.h"
#include "records/Catalogos.h"
#include "records/Concepto.h"
#include "records/Pago.h"
#include "records/Vehiculo.h"
#include "storage/Global.h"

namespace {
// Column indexes of gridFacturas, in the same order as the texts LoadFacturas passes to setRow for
// each row.
enum Column {
    ColFecha,
    ColFolio,
    ColUuid,
    ColTipo,
    ColTotal,
    ColComplemento,
    ColCancelada,
    ColEmisor,
    ColRfcEmisor,
    ColRegimenEmisor,
    ColReceptor,
    ColRfcReceptor,
    ColRegimenReceptor,
    ColUsoCfdi,
    ColValida,
    ColUsuario
};

// Check-box columns keep "True"/"False" as their text and draw only a centred box.
class CheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the item background, including any selection highlight, with the text removed, then a
    // check box sized by the style's indicator metrics and centred in the cell. It is checked only
    // when the text is exactly "True".
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QStyle *style = background.widget ? background.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
        QStyleOptionButton box;
        const QSize indicator(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, background.widget),
                              style->pixelMetric(QStyle::PM_IndicatorHeight, &box, background.widget));
        box.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, indicator, option.rect);
        box.state = QStyle::State_Enabled |
                    (index.data().toString() == QLatin1String("True") ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, background.widget);
    }
    // The base size is taken for an invalid index, so the stored "True"/"False" text does not
    // widen the column. The width is at least 24 pixels.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, QModelIndex());
        Q_UNUSED(index);
        return size.expandedTo(QSize(24, 0));
    }
};

// Produces exactly the strings that CheckBoxDelegate compares against.
QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Every cell is vertically centred on top of the horizontal alignment it is given.
QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft) {
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(int(align | Qt::AlignVCenter));
    return item;
}

// For example, plural(1, " factura", "s") gives "1 factura", 0 gives "0 facturas", and plural(3, "
// ubicacion", "es") gives "3 ubicaciones".
QString plural(int count, const QString &noun, const QString &ending) {
    return QString::number(count) + noun + (count == 1 ? QString() : ending);
}

QString general(Money value) {
    return FormatGeneralRegional(value);
}

// Any code other than "P" or "T", an empty one included, is shown as "Ingreso".
QString tipoText(const QString &tipoComprobante) {
    if (tipoComprobante == QLatin1String("P"))
        return QStringLiteral("Pago");
    if (tipoComprobante == QLatin1String("T"))
        return QStringLiteral("Traslado");
    return QStringLiteral("Ingreso");
}

// The ids are tested in order and the first one present wins, so an invoice with both a payment
// and a vehicle id shows "Pago". An invoice with no complement gets an empty cell.
QString complementoText(const TFactura &f) {
    if (!f.idPagoTotales.isNull())
        return QStringLiteral("Pago");
    if (!f.idVehiculo.isNull())
        return QStringLiteral("VehiculoUsado");
    if (!f.idCartaPorte.isNull())
        return QStringLiteral("CartaPorte");
    if (f.isGlobal)
        return QStringLiteral("Global");
    return {};
}

// A payment invoice shows what its payments add up to; every other invoice its total.
Money rowAmount(const TFactura &f) {
    // A "P" invoice without a totals id falls back to its own total.
    if (f.tipoComprobante == QLatin1String("P") && !f.idPagoTotales.isNull())
        return GetPagoTotales(f.idPagoTotales.toInt())->montoTotalPagos;
    return f.total;
}

// An invoice counts as stamped once it has a UUID; button visibility, editing and deleting all
// follow this test.
bool isStamped(const TFactura &f) {
    return !f.uuid.isNull();
}

// Text c goes to column c, and the columns listed in rightAligned are right-aligned. Grid columns
// beyond the texts are left untouched.
void setRow(QTableWidget *grid, int row, const QStringList &texts, const QList<int> &rightAligned) {
    for (int c = 0; c < texts.size(); ++c)
        grid->setItem(row, c, cell(texts.at(c), rightAligned.contains(c) ? Qt::AlignRight : Qt::AlignLeft));
}
} // namespace

// A single delegate serves both check-box columns; it is parented to the grid, which then owns it.
void TfMain::SetCheckColumns() {
    auto *checkBoxes = new CheckBoxDelegate(gridFacturas);
    gridFacturas->setItemDelegateForColumn(ColCancelada, checkBoxes);
    gridFacturas->setItemDelegateForColumn(ColValida, checkBoxes);
}

// ---- List load ------------------------------------------------------------------------

void TfMain::tmrLoadFacturasTimer() {
    // Stopped first so the timer fires once per start.
    tmrLoadFacturas->stop();
    LoadFacturas(-1);
}

void TfMain::LoadFacturas(int idToSelect) {
    // A stamp request belongs to the load that the editor's hand-over runs; any other load ends it.
    m_idTimbrar = -1;
    // A pending lines load would read rows that are about to be replaced.
    tmrLoadConceptos->stop();
    // The query takes the date range as SQL dates and the search text trimmed.
    listFacturas = GetFacturas(FormatFechaSql(dtDateFrom->dateTime()), FormatFechaSql(dtDateTo->dateTime()),
                               txtSearch->text().trimmed());
    // The action buttons of an existing invoice are hidden while the list is empty.
    pnlIsExists->setVisible(!listFacturas.isEmpty());

    // The blocker lives until the end of this method. The row changes below therefore raise no
    // selection signals, and the selection steps are called directly instead.
    const QSignalBlocker block(gridFacturas);
    gridFacturas->clearContents();
    gridFacturas->setRowCount(int(listFacturas.size()));
    // Leaves no current row from the previous list pointing into the new one.
    gridFacturas->setCurrentCell(-1, -1);
    Money sum;
    int rowToSelect = -1;
    for (int r = 0; r < listFacturas.size(); ++r) {
        const TFactura &f = *listFacturas.at(r);
        const Money amount = rowAmount(f);
        // Serie "A" with folio 15 gives "A 15"; an empty serie gives just "15".
        const QString folio =
            (f.serie.isEmpty() ? QString() : f.serie + QLatin1Char(' ')) + QString::number(quint32(f.folio));
        setRow(gridFacturas, r,
               {FormatFechaHora(f.fechaExpedicion), folio, f.uuid.isNull() ? QString() : f.uuid.toString(),
                tipoText(f.tipoComprobante), FormatMoneda(amount), complementoText(f), boolText(f.isCanceled),
                f.nameEmisor, f.rfcEmisor, f.regimenFiscalEmisor, f.nameReceptor, f.rfcReceptor,
                f.regimenFiscalReceptor, f.usoCfdi, boolText(f.isProduction), f.nameUser},
               {ColFolio, ColTotal});
        // The footer sum adds the row amounts, so payment invoices add their payment totals rather
        // than their own total.
        sum = sum + amount;
        // Only the first row carrying idToSelect is taken.
        if (f.id == idToSelect && rowToSelect < 0)
            rowToSelect = r;
    }
    gridFacturas->resizeColumnsToContents();
    barFacturas->SetPanel(1, plural(int(listFacturas.size()), QStringLiteral(" factura"), QStringLiteral("s")));
    barFacturas->SetPanel(2, QStringLiteral("Suma Total: ") + FormatMoneda(sum));

    if (rowToSelect >= 0) {
        // The signals are still blocked here, hence the direct call to the selection handler on
        // the next line.
        gridFacturas->setCurrentCell(rowToSelect, 0);
        gridFacturasSelectCell(rowToSelect);
    } else {
        // Without a row to select, the lines, details and selection record are emptied.
        ClearSelection();
    }
}

// ---- Selection ------------------------------------------------------------------------

std::shared_ptr<TFactura> TfMain::SelectedFactura() const {
    // Maps the current row to listFacturas by index; no row, or a row outside the list, gives
    // null.
    const int row = gridFacturas->currentRow();
    if (row < 0 || row >= listFacturas.size())
        return nullptr;
    return listFacturas.at(row);
}

// With null, every action button is hidden. Unstamped invoices show "Modificar" and "Timbrar".
// Stamped ones show XML/PDF, e-mail and cancel, and the acknowledgement button only once they are
// cancelled.
void TfMain::SetStateButtons(const TFactura *f) {
    const bool stamped = f && isStamped(*f);
    btnUpd->setVisible(f && !stamped);
    btnTimbrar->setVisible(f && !stamped);
    btnXmlAndPdf->setVisible(stamped);
    btnEmail->setVisible(stamped);
    btnCancel->setVisible(stamped);
    btnAcuse->setVisible(stamped && f->isCanceled);
}

void TfMain::gridFacturasSelectCell(int row) {
    // A row outside the list behaves like no selection.
    const bool listed = !listFacturas.isEmpty() && row >= 0 && row < listFacturas.size();
    SetStateButtons(listed ? listFacturas.at(row).get() : nullptr);
    // The lines and details follow 100 ms after the latest selection.
    tmrLoadConceptos->stop();
    // Restarting on every row change means quickly moving through rows loads only the last one.
    tmrLoadConceptos->start();
}

void TfMain::ClearSelection() {
    // No delayed load may run after the selection is gone.
    tmrLoadConceptos->stop();
    {
        // Blocked so that clearing the current cell does not re-enter gridFacturasSelectCell and
        // start the timer again.
        const QSignalBlocker block(gridFacturas);
        gridFacturas->setCurrentCell(-1, -1);
        gridFacturas->clearSelection();
    }
    SetStateButtons(nullptr);
    ClearConceptos();
    ClearCartaPorte();
    // Hiding every detail panel also hides the details area through ShowDetail.
    for (QWidget *panel : {static_cast<QWidget *>(pnlPago), static_cast<QWidget *>(pnlGlobal),
                           static_cast<QWidget *>(pnlVehiculo), static_cast<QWidget *>(pnlCartaPorte)})
        ShowDetail(panel, 0);
    // An empty record, so Seleccion() then reports no invoice.
    m_seleccion = TSeleccion();
}

// Loads the lines and then the details of the current row, then serves a pending stamp request
// from EditorClosed.
void TfMain::tmrLoadConceptosTimer() {
    tmrLoadConceptos->stop();
    LoadConceptos();
    LoadDetalles();
    if (m_idTimbrar != -1) {
        const int id = m_idTimbrar;
        // The request is consumed before the click, so it runs at most once even though
        // btnTimbrarClick reloads the list.
        m_idTimbrar = -1;
        const auto f = SelectedFactura();
        // The stamp is pressed only if the row is still the requested invoice, it is not yet
        // stamped, and its "Timbrar" button is shown.
        if (f && f->id == id && !isStamped(*f) && !btnTimbrar->isHidden())
            btnTimbrar->click();
    }
}

// If a delayed load is pending, it runs now, so callers never get the previous invoice's lines.
// The timer handler stops the timer first, so a nested call from a stamp it triggers returns the
// record directly.
const TSeleccion &TfMain::Seleccion() {
    if (tmrLoadConceptos->isActive())
        tmrLoadConceptosTimer();
    return m_seleccion;
}

// ---- Lines ----------------------------------------------------------------------------

void TfMain::ClearConceptos() {
    // Only the lines are cleared; the invoice of the selection is kept.
    m_seleccion.conceptos.clear();
    gridConceptos->setRowCount(0);
    gridConceptos->resizeColumnsToContents();
    barConceptos->ClearPanel(0);
    barConceptos->ClearPanel(1);
}

// Stores the current invoice and its lines in the selection record and fills the lines grid. With
// no invoice, the grid is empty and the total panel is blank.
void TfMain::LoadConceptos() {
    const auto f = SelectedFactura();
    m_seleccion.factura = f;
    m_seleccion.conceptos = f ? GetConceptos(f->id) : TConceptos();
    const TConceptos &lines = m_seleccion.conceptos;
    gridConceptos->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const TConcepto &c = *lines.at(r);
        // A discount shows only when positive, and each tax only when its flag is set.
        setRow(gridConceptos, r,
               {general(c.cantidad), c.descripcion, general(c.valorUnitario), FormatMoneda(c.importe),
                c.descuento > Money() ? FormatMoneda(c.descuento) : QString(),
                c.isIva ? FormatMoneda(c.importeIva) : QString(),
                c.isIvaRet ? FormatMoneda(c.importeIvaRet) : QString(),
                c.isIsrRet ? FormatMoneda(c.importeIsrRet) : QString()},
               {0, 2, 3, 4, 5, 6, 7});
    }
    gridConceptos->resizeColumnsToContents();
    barConceptos->SetPanel(0, plural(int(lines.size()), QStringLiteral(" concepto"), QStringLiteral("s")));
    // The footer shows the invoice's own total, not a sum of the lines.
    barConceptos->SetPanel(1, f ? QStringLiteral("Total: ") + FormatMoneda(f->total) : QString());
}

// ---- Complement details ---------------------------------------------------------------

void TfMain::ShowDetail(QWidget *panel, int height) {
    // A height of zero or less hides the panel and fixes its height at 0; a negative request, as
    // LoadCartaPorte can make, is clamped to 0.
    panel->setVisible(height > 0);
    panel->setFixedHeight(std::max(height, 0));
    // Each visible panel counts its height plus 2 pixels of spacing.
    int shown = 0;
    for (QWidget *p : {static_cast<QWidget *>(pnlPago), static_cast<QWidget *>(pnlGlobal),
                       static_cast<QWidget *>(pnlVehiculo), static_cast<QWidget *>(pnlCartaPorte)})
        if (!p->isHidden())
            shown += p->height() + 2;
    pnlDetalles->setVisible(shown > 0);
    if (shown > 0) {
        // The lines keep at least a few rows; the panels scroll when they ask for more.
        const int total = pnlRight->height();
        const int details = std::min(shown + 4, std::max(total - 80, 0));
        pnlRight->setSizes({total - details, details});
    }
}

void TfMain::LoadDetalles() {
    // Starts from all panels hidden; the invoice's complement then shows only its own panel.
    for (QWidget *panel : {static_cast<QWidget *>(pnlPago), static_cast<QWidget *>(pnlGlobal),
                           static_cast<QWidget *>(pnlVehiculo), static_cast<QWidget *>(pnlCartaPorte)})
        ShowDetail(panel, 0);
    for (QLineEdit *e : {txtMarca,
                         txtSubMarca,
                         txtTipo,
                         txtModelo,
                         txtClaveVehicular,
                         txtNumeroSerie,
                         txtNumeroMotor,
                         txtCilindros,
                         txtCombustible,
                         txtTransmision,
                         txtPasajeros,
                         txtPuertas,
                         txtProcedencia,
                         txtMontoAdquisicion,
                         txtMontoEnajenacion,
                         txtValor,
                         txtColorExt,
                         txtColorInt,
                         txtNumeroAduana,
                         txtFechaAduana,
                         txtNombreAduana,
                         txtPeriodicidad,
                         txtMeses,
                         txtAnio})
        e->clear();
    // The Carta Porte of the selection belongs to the selected invoice only.
    m_seleccion.cartaPorte.reset();
    m_seleccion.regimenesAduaneros.clear();
    m_seleccion.ubicaciones.clear();
    m_seleccion.mercancias.clear();
    m_seleccion.cantidadesTransporta.clear();

    // With no invoice selected, everything stays hidden.
    const auto f = SelectedFactura();
    if (!f)
        return;
    // Panel heights are fractions of pnlRight. At a height of 600: vehicle 400, payment 300,
    // global 150, and Carta Porte 460.
    const int h = pnlRight->height();
    // The vehicle comes first, then the payment. Only when neither is present are the global data
    // and the Carta Porte shown, and those two may both appear.
    if (!f->idVehiculo.isNull()) {
        const auto v = GetVehiculo(f->idVehiculo.toInt());
        txtMarca->setText(v->marca);
        txtSubMarca->setText(v->submarca);
        txtTipo->setText(v->tipo);
        txtModelo->setText(QString::number(v->modelo));
        txtClaveVehicular->setText(v->claveVehicular);
        txtNumeroSerie->setText(v->numeroSerie);
        txtNumeroMotor->setText(v->numeroMotor);
        txtColorExt->setText(v->colorExt);
        txtColorInt->setText(v->colorInt);
        txtCilindros->setText(v->cilindros);
        txtCombustible->setText(v->combustible);
        txtTransmision->setText(v->transmision);
        txtPuertas->setText(v->puertas);
        txtPasajeros->setText(v->pasajeros);
        txtProcedencia->setText(v->procedencia);
        txtMontoAdquisicion->setText(general(v->montoAdquisicion));
        txtMontoEnajenacion->setText(general(v->montoEnajenacion));
        txtValor->setText(general(v->valor));
        txtNumeroAduana->setText(v->numeroAduana);
        // A missing customs date leaves the field empty.
        txtFechaAduana->setText(v->fechaAduana.isNull() ? QString() : v->fechaAduana.toString());
        txtNombreAduana->setText(v->nombreAduana);
        ShowDetail(pnlVehiculo, (h / 3) * 2);
    } else if (!f->idPagoTotales.isNull()) {
        const auto pagos = GetPagos(f->idPagoTotales.toInt());
        // Only the first payment is shown; with no payments, the payment panel stays hidden.
        if (!pagos.isEmpty()) {
            const TPago &p = *pagos.first();
            txtFechaPago->setText(p.fechaPago);
            txtFormaDePagoP->setText(p.formaDePagoP + QStringLiteral(" - ") + GetNameFormaPago(p.formaDePagoP));
            txtMonto->setText(general(p.monto));
            txtMonedaP->setText(p.monedaP);
            txtNumParcialidad->setText(QString::number(p.numParcialidad));
            txtImpSaldoAnt->setText(general(p.impSaldoAnt));
            txtImpPagado->setText(general(p.impPagado));
            txtImpSaldoInsoluto->setText(general(p.impSaldoInsoluto));
            ShowDetail(pnlPago, h / 2);
        }
    } else {
        if (f->isGlobal) {
            txtPeriodicidad->setText(f->periodicidad + QStringLiteral(" - ") + GetNamePeriodo(f->periodicidad));
            txtMeses->setText(f->meses + QStringLiteral(" - ") + GetNameMes(f->meses));
            txtAnio->setText(f->anio);
            ShowDetail(pnlGlobal, h / 4);
        }
        if (!f->idCartaPorte.isNull())
            LoadCartaPorte(f->idCartaPorte.toInt());
    }
    // Long texts show their beginning, as the catalogue keys lead them.
    for (QLineEdit *e : pnlDetalles->findChildren<QLineEdit *>())
        e->setCursorPosition(0);
}

// Empties every Carta Porte edit, both grids, every panel of their status bars, and the Carta
// Porte data held in the selection.
void TfMain::ClearCartaPorte() {
    for (QLineEdit *e :
         {txtTranspInternac, txtEntradaSalidaMerc, txtPaisOrigenDestino, txtRegistroIstmo, txtUbicacionPoloOrigen,
          txtUbicacionPoloDestino, txtTotalDistRec, txtConfigVehicular, txtPermSCT, txtNumPermisoSCT,
          txtPesoBrutoVehicular, txtPlacaVM, txtAnioModeloVM, txtAseguraRespCivil, txtPolizaRespCivil, txtTipoFigura,
          txtNombreFigura, txtRfcFigura, txtNumLicencia})
        e->clear();
    gridUbicaciones->setRowCount(0);
    gridMercancias->setRowCount(0);
    for (int i = 0; i < barUbicaciones->PanelCount(); ++i)
        barUbicaciones->ClearPanel(i);
    for (int i = 0; i < barMercancias->PanelCount(); ++i)
        barMercancias->ClearPanel(i);
    m_seleccion.cartaPorte.reset();
    m_seleccion.regimenesAduaneros.clear();
    m_seleccion.ubicaciones.clear();
    m_seleccion.mercancias.clear();
    m_seleccion.cantidadesTransporta.clear();
}

// Shows a Carta Porte and stores it, with its related lists, in the selection record, where the
// flows read them.
void TfMain::LoadCartaPorte(int idCartaPorte) {
    const auto cp = GetCartaPorte(idCartaPorte);
    m_seleccion.cartaPorte = cp;
    txtTranspInternac->setText(cp->transpInternac);
    // Any value other than exactly "No" counts as international and shows the entry/exit and
    // country fields; otherwise they show "-".
    const bool internacional = cp->transpInternac != QLatin1String("No");
    txtEntradaSalidaMerc->setText(internacional ? cp->entradaSalidaMerc : QStringLiteral("-"));
    txtPaisOrigenDestino->setText(internacional ? cp->paisOrigenDestino : QStringLiteral("-"));
    txtTotalDistRec->setText(general(cp->totalDistRec));
    txtRegistroIstmo->setText(cp->registroIstmo);
    // The same rule applies to the isthmus register and its two pole locations.
    const bool istmo = cp->registroIstmo != QLatin1String("No");
    txtUbicacionPoloOrigen->setText(istmo ? cp->ubicacionPoloOrigen : QStringLiteral("-"));
    txtUbicacionPoloDestino->setText(istmo ? cp->ubicacionPoloDestino : QStringLiteral("-"));

    // The customs regimes are kept for the selection but not displayed.
    m_seleccion.regimenesAduaneros = GetRegimenesAduanerosCP(idCartaPorte);
    m_seleccion.ubicaciones = GetUbicacionesCP(idCartaPorte);
    const auto &ubicaciones = m_seleccion.ubicaciones;
    gridUbicaciones->setRowCount(int(ubicaciones.size()));
    for (int r = 0; r < ubicaciones.size(); ++r) {
        const TUbicacionCP &u = *ubicaciones.at(r);
        setRow(gridUbicaciones, r,
               {u.tipoUbicacion, u.idUbicacion, general(u.distanciaRecorrida), u.nombreRemitenteDestinatario,
                u.rfcRemitenteDestinatario, u.calle, u.numeroExterior, u.numeroInterior, u.colonia, u.municipio,
                u.estado, u.pais, u.codigoPostal, u.fechaHoraSalidaLlegada},
               {2});
    }
    gridUbicaciones->resizeColumnsToContents();
    barUbicaciones->SetPanel(0, plural(int(ubicaciones.size()), QStringLiteral(" ubicacion"), QStringLiteral("es")), 4);

    m_seleccion.mercancias = GetMercanciasCP(idCartaPorte);
    // The transported quantities are likewise only stored.
    m_seleccion.cantidadesTransporta = GetCantidadesTransportaCP(idCartaPorte);
    const auto &mercancias = m_seleccion.mercancias;
    gridMercancias->setRowCount(int(mercancias.size()));
    for (int r = 0; r < mercancias.size(); ++r) {
        const TMercanciaCP &m = *mercancias.at(r);
        setRow(gridMercancias, r,
               {m.bienesTransp, m.claveUnidad, m.unidad, general(m.cantidad), m.descripcion, general(m.pesoEnKg),
                m.materialPeligroso, m.cveMaterialPeligroso, m.embalaje, m.tipoMateria, m.descripcionMateria},
               {3, 5});
    }
    gridMercancias->resizeColumnsToContents();
    barMercancias->SetPanel(0, QStringLiteral("Mercancias: ") + QString::number(mercancias.size()), 4);
    barMercancias->SetPanel(1, QStringLiteral("Peso Bruto Total: ") + general(cp->pesoBrutoTotal), 4);
    barMercancias->SetPanel(2, QStringLiteral("Unidad Peso: ") + cp->unidadPeso, 4);

    txtConfigVehicular->setText(GetClaveDescripcionConfigAutotransporte(cp->configVehicular));
    txtPermSCT->setText(GetClaveDescripcionTipoPermiso(cp->permSCT));
    txtNumPermisoSCT->setText(cp->numPermisoSCT);
    txtPesoBrutoVehicular->setText(general(cp->pesoBrutoVehicular));
    txtPlacaVM->setText(cp->placaVM);
    txtAnioModeloVM->setText(QString::number(cp->anioModeloVM));
    txtAseguraRespCivil->setText(cp->aseguraRespCivil);
    txtPolizaRespCivil->setText(cp->polizaRespCivil);
    txtTipoFigura->setText(GetClaveDescripcionFiguraTransporte(cp->tipoFigura));
    txtNombreFigura->setText(cp->nombreFigura);
    txtRfcFigura->setText(cp->rfcFigura);
    txtNumLicencia->setText(cp->numLicencia);
    // A pnlRight shorter than 140 pixels gives a height of zero or less, which leaves the panel
    // hidden.
    ShowDetail(pnlCartaPorte, pnlRight->height() - 140);
}

// ---- Actions --------------------------------------------------------------------------

void TfMain::btnClick(int mode) {
    // Mode 3 ("Nueva") needs no selection and returns at once.
    if (mode == 3)
        return;
    // Finishes a pending load so the selected row and the selection record agree.
    Seleccion();
    const auto f = SelectedFactura();
    if (!f)
        return;
    // Modifying is refused once the invoice is stamped.
    if (mode == 2 && isStamped(*f)) {
        ShowError(QStringLiteral("La factura está timbrada y no se puede modificar"));
        return;
    }
}

void TfMain::EditorClosed(bool accepted, int idFactura, bool isTimbrar) {
    // A closed editor without a save drops any stamp request.
    if (!accepted) {
        m_idTimbrar = -1;
        return;
    }
    LoadFacturas(idFactura);
    // Set after the load, which clears any older request: only this invoice may be stamped.
    m_idTimbrar = isTimbrar ? idFactura : -1;
}

void TfMain::btnDelClick() {
    // Finishes a pending load before the current row is read.
    Seleccion();
    const int i = gridFacturas->currentRow();
    if (i < 0 || i >= listFacturas.size())
        return;
    const std::shared_ptr<TFactura> f = listFacturas.at(i);
    // Its stamped XML exists nowhere else: it must be cancelled before it may go.
    if (isStamped(*f) && !f->isCanceled) {
        ShowError(QStringLiteral("No se puede eliminar una factura timbrada que no está cancelada"));
        return;
    }
    // Nothing is removed until the user confirms.
    if (!ConfirmDelete(QStringLiteral("factura"), false))
        return;
    if (isStamped(*f)) {
        const QString uuid = f->uuid.toString();
        // Only a UUID in canonical form is used to build file names in the data folder.
        if (IsCanonicalUuid(uuid)) {
            // The PDF, PNG and XML files named after the UUID are removed where they exist.
            for (const char *ext : {".pdf", ".png", ".xml"}) {
                const QString file = DataFile(uuid + QLatin1String(ext));
                if (QFile::exists(file))
                    QFile::remove(file);
            }
        }
    }
    if (!DeleteFactura(f->id))
        return;
    // The neighbour to select is taken from the list before it is reloaded: the next row, or the
    // previous one for the last row. For example, deleting row 4 of 5 selects row 3's invoice;
    // deleting the only invoice selects nothing.
    const int n = int(listFacturas.size());
    int idToSelect = -1;
    if (n >= 2)
        idToSelect = i < n - 1 ? listFacturas.at(i + 1)->id : listFacturas.at(i - 1)->id;
    LoadFacturas(idToSelect);
}

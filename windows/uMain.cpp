/*
 * Builds the main invoice window and runs its login cycle. The constructor creates the menus, a
 * left pane with the filter bar, invoice grid and status bar, and a right vertical splitter with
 * the concept lines above scrolling detail panels, then hides everything that belongs to a
 * session. StartSession clears that state, shows the login dialog and, once it is accepted,
 * reloads the provider settings, limits the configuration menu to admins, sets today's date range
 * and loads the invoices. Edits in the filters restart a one-second single-shot timer, so the grid
 * reloads only after a pause, and menu, button and timer slots are connected through Guarded or
 * RunGuarded.
 */
#include "windows/uMain.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "cfdi/ConfigPac.h"
#include "records/User.h"
#include "storage/Global.h"
#include "storage/UiHooks.h"
#include "windows/Guard.h"
#include "windows/Session.h"
#include "windows/uUserInput.h"

namespace {
// Silver is the production colour of the filter panel and the concept strip; ShowModoPruebas
// switches them to Yellow in test mode.
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Yellow(0xFF, 0xFF, 0x00);

void setPanelColor(QWidget *panel, const QColor &color) {
    // Without auto-fill a plain widget does not paint its palette's Window colour, so the colour
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
}

// Puts the caption in grid row row*2 and the edit just below it in row*2+1; row 2 therefore lands
// on grid rows 4 and 5. The edit is read-only, frameless and takes focus only by click, so Tab
// skips it.
QLineEdit *detailEdit(QWidget *parent, QGridLayout *grid, int row, int col, const char *name, const QString &label) {
    auto *caption = new QLabel(label, parent);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(caption, row * 2, col);
    grid->addWidget(edit, row * 2 + 1, col);
    return edit;
}

QTableWidget *newGrid(QWidget *parent, const char *name, const QStringList &titles) {
    // Starts with no rows and one column per title; whole rows are selected, one at a time, and
    // cells cannot be edited.
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    // Row height is the font's line height plus 6 px.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}
} // namespace

TfMain::TfMain(QWidget *parent) : QMainWindow(parent) {
    DebugLog(QStringLiteral("fMain.Create"));
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Tolvenic"));
    resize(1020, 680);
    // Centres the window on the primary screen's available area; with no screen it keeps its
    // default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Both timers must exist before buildLeft, which connects the date and search edits to
    // tmrLoadFacturas. start() on an active single-shot timer restarts it, so changes less than a
    // second apart lead to one load.
    tmrLoadFacturas = new QTimer(this);
    tmrLoadFacturas->setObjectName(QStringLiteral("tmrLoadFacturas"));
    tmrLoadFacturas->setInterval(1000);
    tmrLoadFacturas->setSingleShot(true);
    tmrLoadConceptos = new QTimer(this);
    tmrLoadConceptos->setObjectName(QStringLiteral("tmrLoadConceptos"));
    // A 100 ms single shot, connected below to tmrLoadConceptosTimer.
    tmrLoadConceptos->setInterval(100);
    tmrLoadConceptos->setSingleShot(true);

    // Menus are built first because ShowMenus, called at the end of the constructor, dereferences
    // their pointers.
    buildMenus();
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    buildLeft();
    buildRight();
    splitter->addWidget(pnlLeft);
    splitter->addWidget(pnlRight);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Of the initial 1020 px, 731 go to the left pane; the stretch factors give any extra width to
    // the left pane only.
    splitter->setSizes({731, 1020 - 731});
    setCentralWidget(splitter);

    connect(tmrLoadFacturas, &QTimer::timeout, this, Guarded([this] { tmrLoadFacturasTimer(); }));
    connect(tmrLoadConceptos, &QTimer::timeout, this, Guarded([this] { tmrLoadConceptosTimer(); }));

    // Nothing of a session shows before the first login.
    ShowMenus(false);
    // These panels stay hidden until StartSession shows them after a login.
    pnlFacturas->hide();
    pnlTopConceptos->hide();
    ClearSelection();
}

TfMain::~TfMain() = default;

void TfMain::buildMenus() {
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menu"));
    // Adds an action to menu, gives it name as object name and runs the member handler through
    // Guarded when triggered; the action is returned so the caller can keep it in its field.
    auto action = [this](QMenu *menu, const char *name, const QString &caption, void (TfMain::*handler)()) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, Guarded([this, handler] { (this->*handler)(); }));
        return a;
    };
    menuConfig = bar->addMenu(QStringLiteral("Configurar"));
    menuConfig->setObjectName(QStringLiteral("menuConfig"));
    menuBusiness = action(menuConfig, "menuBusiness", QStringLiteral("Datos del negocio"), &TfMain::menuBusinessClick);
    menuEmisores = action(menuConfig, "menuEmisores", QStringLiteral("Emisores"), &TfMain::menuEmisoresClick);
    menuSerieFolio = action(menuConfig, "menuSerieFolio", QStringLiteral("General"), &TfMain::menuSerieFolioClick);
    menuUsers = action(menuConfig, "menuUsers", QStringLiteral("Usuarios"), &TfMain::menuUsersClick);

    MenuItem2 = bar->addMenu(QStringLiteral("Catálogos"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    menuArticulos = action(MenuItem2, "menuArticulos", QStringLiteral("Artículos"), &TfMain::menuArticulosClick);
    menuAutotransportes =
        action(MenuItem2, "menuAutotransportes", QStringLiteral("Autotransportes"), &TfMain::menuAutotransportesClick);
    menuFigurasTransporte = action(MenuItem2, "menuFigurasTransporte", QStringLiteral("Figuras de transporte"),
                                   &TfMain::menuFigurasTransporteClick);
    menuReceptores =
        action(MenuItem2, "menuReceptores", QStringLiteral("Receptores (clientes)"), &TfMain::menuReceptoresClick);

    // A top-level action rather than a submenu, so ShowMenus toggles its visibility separately
    // from the menus.
    menuConsultaCfdi = bar->addAction(QStringLiteral("Consultar estatus de un XML"));
    menuConsultaCfdi->setObjectName(QStringLiteral("menuConsultaCfdi"));
    connect(menuConsultaCfdi, &QAction::triggered, this, Guarded([this] { menuConsultaCfdiClick(); }));

    MenuItem1 = bar->addMenu(QStringLiteral("Mi usuario"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    menuPassChange =
        action(MenuItem1, "menuPassChange", QStringLiteral("Modificar contraseña"), &TfMain::menuPassChangeClick);
}

// icon is cast to QStyle::StandardPixmap; every caller here passes a QStyle::SP_ value.
QToolButton *TfMain::actionButton(QWidget *parent, const QString &name, const QString &caption, int icon) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    // Long captions take two lines so that every button of a stamped invoice fits the panel.
    button->setText(caption);
    // The tooltip shows the caption on one line: "Cancelar\nCFDI" becomes "Cancelar CFDI".
    button->setToolTip(QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    button->setIconSize(QSize(22, 22));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

void TfMain::buildLeft() {
    pnlLeft = new QWidget(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    // The left pane never shrinks below 300 px when the splitter is dragged.
    pnlLeft->setMinimumWidth(300);

    pnlFacturas = new QFrame(pnlLeft);
    pnlFacturas->setObjectName(QStringLiteral("pnlFacturas"));
    pnlFacturas->setFixedHeight(112);
    setPanelColor(pnlFacturas, Silver);

    boxDates = new QGroupBox(pnlFacturas);
    boxDates->setObjectName(QStringLiteral("boxDates"));
    auto newPicker = [this](const char *name) {
        auto *picker = new QDateTimeEdit(boxDates);
        picker->setObjectName(QString::fromLatin1(name));
        // Date and time on a 12-hour clock with AM/PM.
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm AP"));
        picker->setCalendarPopup(true);
        return picker;
    };
    dtDateFrom = newPicker("dtDateFrom");
    dtDateTo = newPicker("dtDateTo");
    auto *dates = new QHBoxLayout(boxDates);
    dates->setContentsMargins(6, 2, 6, 2);
    dates->addWidget(new QLabel(QStringLiteral("Desde"), boxDates));
    dates->addWidget(dtDateFrom);
    dates->addSpacing(8);
    dates->addWidget(new QLabel(QStringLiteral("Hasta"), boxDates));
    dates->addWidget(dtDateTo);

    auto *pnlSearch = new QWidget(pnlFacturas);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    txtSearch = new QLineEdit(pnlSearch);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setClearButtonEnabled(true);
    auto *search = new QHBoxLayout(pnlSearch);
    search->setContentsMargins(0, 0, 0, 0);
    search->addWidget(new QLabel(QStringLiteral("Buscar"), pnlSearch));
    search->addWidget(txtSearch, 1);

    auto *pnlDatesSearch = new QWidget(pnlFacturas);
    pnlDatesSearch->setObjectName(QStringLiteral("pnlDatesSearch"));
    auto *datesSearch = new QHBoxLayout(pnlDatesSearch);
    datesSearch->setContentsMargins(0, 0, 0, 0);
    datesSearch->addWidget(boxDates);
    datesSearch->addWidget(pnlSearch, 1);

    btnNew = actionButton(pnlFacturas, QStringLiteral("btnNew"), QStringLiteral("Nueva"), QStyle::SP_FileIcon);
    // pnlIsExists wraps the nine buttons from Ver to Enviar por correo in one widget placed
    // between Nueva and the stretch.
    pnlIsExists = new QWidget(pnlFacturas);
    pnlIsExists->setObjectName(QStringLiteral("pnlIsExists"));
    btnSee =
        actionButton(pnlIsExists, QStringLiteral("btnSee"), QStringLiteral("Ver"), QStyle::SP_FileDialogContentsView);
    btnClone =
        actionButton(pnlIsExists, QStringLiteral("btnClone"), QStringLiteral("Clonar"), QStyle::SP_FileDialogNewFolder);
    btnUpd = actionButton(pnlIsExists, QStringLiteral("btnUpd"), QStringLiteral("Modificar"),
                          QStyle::SP_FileDialogDetailedView);
    btnDel = actionButton(pnlIsExists, QStringLiteral("btnDel"), QStringLiteral("Eliminar"), QStyle::SP_TrashIcon);
    btnTimbrar = actionButton(pnlIsExists, QStringLiteral("btnTimbrar"), QStringLiteral("Timbrar"),
                              QStyle::SP_DialogApplyButton);
    btnCancel = actionButton(pnlIsExists, QStringLiteral("btnCancel"), QStringLiteral("Cancelar\nCFDI"),
                             QStyle::SP_DialogCancelButton);
    btnXmlAndPdf = actionButton(pnlIsExists, QStringLiteral("btnXmlAndPdf"), QStringLiteral("Generar XML\ny PDF"),
                                QStyle::SP_DialogSaveButton);
    btnAcuse = actionButton(pnlIsExists, QStringLiteral("btnAcuse"), QStringLiteral("Guardar acuse\ncancelación"),
                            QStyle::SP_DriveFDIcon);
    btnEmail = actionButton(pnlIsExists, QStringLiteral("btnEmail"), QStringLiteral("Enviar\npor correo"),
                            QStyle::SP_ArrowForward);
    btnSession = actionButton(pnlFacturas, QStringLiteral("btnSession"), QStringLiteral("Cerrar\nsesión"),
                              QStyle::SP_DialogCloseButton);
    auto *existing = new QHBoxLayout(pnlIsExists);
    existing->setContentsMargins(0, 0, 0, 0);
    existing->setSpacing(0);
    for (QToolButton *b : {btnSee, btnClone, btnUpd, btnDel, btnTimbrar, btnCancel, btnXmlAndPdf, btnAcuse, btnEmail})
        existing->addWidget(b);
    // Row order: Nueva, the grouped buttons, a stretch, then Cerrar sesión at the far right.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(btnNew);
    buttons->addWidget(pnlIsExists);
    buttons->addStretch(1);
    buttons->addWidget(btnSession);

    auto *facturas = new QVBoxLayout(pnlFacturas);
    facturas->setContentsMargins(4, 2, 4, 2);
    facturas->setSpacing(2);
    facturas->addWidget(pnlDatesSearch);
    facturas->addLayout(buttons);

    // Sixteen columns; several titles hold a newline.
    gridFacturas = newGrid(pnlLeft, "gridFacturas",
                           {QStringLiteral("Fecha emision"), QStringLiteral("Folio"), QStringLiteral("Folio fiscal"),
                            QStringLiteral("Tipo"), QStringLiteral("Total"), QStringLiteral("Complemento"),
                            QStringLiteral("Cancelada"), QStringLiteral("Emisor"), QStringLiteral("RFC emisor"),
                            QStringLiteral("Regimen\nemisor"), QStringLiteral("Receptor"),
                            QStringLiteral("RFC receptor"), QStringLiteral("Regimen\nreceptor"),
                            QStringLiteral("Uso\nCFDI"), QStringLiteral("Válida"), QStringLiteral("Usuario")});
    // The fixed 34 px header height leaves room for the two-line titles.
    gridFacturas->horizontalHeader()->setFixedHeight(34);
    SetCheckColumns();
    // StartSession clears panels 0 to 4 and writes the user to 0, the stamping mode to 3 and the
    // provider to 4.
    barFacturas = new TStatusPanels(6, pnlLeft);
    barFacturas->setObjectName(QStringLiteral("barFacturas"));

    auto *left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(pnlFacturas);
    left->addWidget(gridFacturas, 1);
    left->addWidget(barFacturas);

    // Any date change or keystroke restarts the one-second timer, so the list reloads a second
    // after the last change.
    connect(dtDateFrom, &QDateTimeEdit::dateTimeChanged, tmrLoadFacturas, qOverload<>(&QTimer::start));
    connect(dtDateTo, &QDateTimeEdit::dateTimeChanged, tmrLoadFacturas, qOverload<>(&QTimer::start));
    connect(txtSearch, &QLineEdit::textChanged, tmrLoadFacturas, qOverload<>(&QTimer::start));
    // Enter loads the list at once instead of waiting for the timer.
    connect(txtSearch, &QLineEdit::returnPressed, this, Guarded([this] { tmrLoadFacturasTimer(); }));
    // Only the new row is passed on; it is -1 when the table has no current cell, such as after
    // its rows are cleared.
    connect(gridFacturas, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { RunGuarded([this, row] { gridFacturasSelectCell(row); }); });
    // btnClick codes: 0 Ver, 1 Clonar, 2 Modificar, 3 Nueva.
    connect(btnSee, &QToolButton::clicked, this, Guarded([this] { btnClick(0); }));
    connect(btnClone, &QToolButton::clicked, this, Guarded([this] { btnClick(1); }));
    connect(btnUpd, &QToolButton::clicked, this, Guarded([this] { btnClick(2); }));
    connect(btnNew, &QToolButton::clicked, this, Guarded([this] { btnClick(3); }));
    connect(btnDel, &QToolButton::clicked, this, Guarded([this] { btnDelClick(); }));
    connect(btnTimbrar, &QToolButton::clicked, this, Guarded([this] { btnTimbrarClick(); }));
    connect(btnSession, &QToolButton::clicked, this, Guarded([this] { btnSessionClick(); }));
}

void TfMain::buildRight() {
    pnlRight = new QSplitter(Qt::Vertical, this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    // Neither the concept lines nor the detail panels can be dragged down to zero height.
    pnlRight->setChildrenCollapsible(false);

    pnlConceptos = new QWidget(pnlRight);
    pnlConceptos->setObjectName(QStringLiteral("pnlConceptos"));
    pnlTopConceptos = new QLabel(pnlConceptos);
    pnlTopConceptos->setObjectName(QStringLiteral("pnlTopConceptos"));
    pnlTopConceptos->setAlignment(Qt::AlignCenter);
    pnlTopConceptos->setFixedHeight(28);
    QFont strip(QStringLiteral("Segoe UI"));
    strip.setBold(true);
    strip.setPointSize(11);
    pnlTopConceptos->setFont(strip);
    setPanelColor(pnlTopConceptos, Silver);

    // Eight columns for the concept lines.
    gridConceptos = newGrid(pnlConceptos, "gridConceptos",
                            {QStringLiteral("Cant"), QStringLiteral("Descripción"), QStringLiteral("Precio"),
                             QStringLiteral("Importe"), QStringLiteral("Desc"), QStringLiteral("IVA"),
                             QStringLiteral("IVA ret"), QStringLiteral("ISR ret")});
    QFont small = gridConceptos->font();
    // The concept grid uses 85% of the default point size.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    gridConceptos->setFont(small);
    // Rows are the smaller font's height plus 2 px, and never less than 15 px.
    gridConceptos->verticalHeader()->setDefaultSectionSize(std::max(15, QFontMetrics(small).height() + 2));
    barConceptos = new TStatusPanels(2, pnlConceptos);
    barConceptos->setObjectName(QStringLiteral("barConceptos"));

    auto *conceptos = new QVBoxLayout(pnlConceptos);
    conceptos->setContentsMargins(0, 0, 0, 0);
    conceptos->setSpacing(0);
    conceptos->addWidget(pnlTopConceptos);
    conceptos->addWidget(gridConceptos, 1);
    conceptos->addWidget(barConceptos);

    // The detail panels scroll inside their part of the splitter instead of growing the window.
    pnlDetalles = new QScrollArea(pnlRight);
    pnlDetalles->setObjectName(QStringLiteral("pnlDetalles"));
    pnlDetalles->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so the panels scroll only vertically.
    pnlDetalles->setWidgetResizable(true);
    auto *detallesBody = new QWidget(pnlDetalles);
    pnlDetalles->setWidget(detallesBody);
    auto *detalles = new QVBoxLayout(detallesBody);
    detalles->setContentsMargins(2, 2, 2, 2);
    detalles->setSpacing(2);
    // Panels stack in this order; the final stretch keeps them at the top when they need less than
    // the available height.
    detalles->addWidget(buildPago());
    detalles->addWidget(buildGlobal());
    detalles->addWidget(buildVehiculo());
    detalles->addWidget(buildCartaPorte());
    detalles->addStretch(1);

    pnlRight->addWidget(pnlConceptos);
    pnlRight->addWidget(pnlDetalles);
    // Only the concept lines take extra height when the splitter grows.
    pnlRight->setStretchFactor(0, 1);
}

QWidget *TfMain::buildGlobal() {
    pnlGlobal = new QGroupBox(QStringLiteral("Informacion Global"), this);
    pnlGlobal->setObjectName(QStringLiteral("pnlGlobal"));
    auto *grid = new QGridLayout(pnlGlobal);
    grid->setVerticalSpacing(0);
    txtPeriodicidad = detailEdit(pnlGlobal, grid, 0, 0, "txtPeriodicidad", QStringLiteral("Periodicidad"));
    txtMeses = detailEdit(pnlGlobal, grid, 0, 1, "txtMeses", QStringLiteral("Meses"));
    txtAnio = detailEdit(pnlGlobal, grid, 0, 2, "txtAnio", QStringLiteral("Año"));
    // The one detail row uses grid rows 0 and 1, so row 2 is the first empty row and absorbs extra
    // height.
    grid->setRowStretch(2, 1);
    return pnlGlobal;
}

QWidget *TfMain::buildPago() {
    pnlPago = new QGroupBox(QStringLiteral("Pago"), this);
    pnlPago->setObjectName(QStringLiteral("pnlPago"));
    auto *grid = new QGridLayout(pnlPago);
    grid->setVerticalSpacing(0);
    txtFechaPago = detailEdit(pnlPago, grid, 0, 0, "txtFechaPago", QStringLiteral("Fecha pago"));
    txtFormaDePagoP = detailEdit(pnlPago, grid, 0, 1, "txtFormaDePagoP", QStringLiteral("Forma pago"));
    txtMonto = detailEdit(pnlPago, grid, 1, 0, "txtMonto", QStringLiteral("Monto"));
    txtMonedaP = detailEdit(pnlPago, grid, 1, 1, "txtMonedaP", QStringLiteral("Moneda"));
    txtNumParcialidad = detailEdit(pnlPago, grid, 2, 0, "txtNumParcialidad", QStringLiteral("Parcialidad"));
    txtImpSaldoAnt = detailEdit(pnlPago, grid, 2, 1, "txtImpSaldoAnt", QStringLiteral("Saldo anterior"));
    txtImpPagado = detailEdit(pnlPago, grid, 3, 0, "txtImpPagado", QStringLiteral("Importe pagado"));
    txtImpSaldoInsoluto = detailEdit(pnlPago, grid, 3, 1, "txtImpSaldoInsoluto", QStringLiteral("Saldo insoluto"));
    // Four detail rows fill grid rows 0 to 7; row 8 takes the extra height.
    grid->setRowStretch(8, 1);
    return pnlPago;
}

QWidget *TfMain::buildVehiculo() {
    pnlVehiculo = new QGroupBox(QStringLiteral("Vehiculo usado"), this);
    pnlVehiculo->setObjectName(QStringLiteral("pnlVehiculo"));
    auto *grid = new QGridLayout(pnlVehiculo);
    grid->setVerticalSpacing(0);
    txtMarca = detailEdit(pnlVehiculo, grid, 0, 0, "txtMarca", QStringLiteral("Marca"));
    txtSubMarca = detailEdit(pnlVehiculo, grid, 0, 1, "txtSubMarca", QStringLiteral("SubMarca"));
    txtTipo = detailEdit(pnlVehiculo, grid, 0, 2, "txtTipo", QStringLiteral("Tipo"));
    txtModelo = detailEdit(pnlVehiculo, grid, 1, 0, "txtModelo", QStringLiteral("Modelo"));
    txtClaveVehicular = detailEdit(pnlVehiculo, grid, 1, 1, "txtClaveVehicular", QStringLiteral("Clave vehic"));
    txtNumeroSerie = detailEdit(pnlVehiculo, grid, 1, 2, "txtNumeroSerie", QStringLiteral("No Serie"));
    txtNumeroMotor = detailEdit(pnlVehiculo, grid, 2, 0, "txtNumeroMotor", QStringLiteral("No Motor"));
    txtCilindros = detailEdit(pnlVehiculo, grid, 2, 1, "txtCilindros", QStringLiteral("Cilindros"));
    txtCombustible = detailEdit(pnlVehiculo, grid, 2, 2, "txtCombustible", QStringLiteral("Combustible"));
    txtTransmision = detailEdit(pnlVehiculo, grid, 3, 0, "txtTransmision", QStringLiteral("Transmision"));
    txtPasajeros = detailEdit(pnlVehiculo, grid, 3, 1, "txtPasajeros", QStringLiteral("Pasajeros"));
    txtPuertas = detailEdit(pnlVehiculo, grid, 3, 2, "txtPuertas", QStringLiteral("Puertas"));
    txtProcedencia = detailEdit(pnlVehiculo, grid, 4, 0, "txtProcedencia", QStringLiteral("Procedencia"));
    txtMontoAdquisicion =
        detailEdit(pnlVehiculo, grid, 4, 1, "txtMontoAdquisicion", QStringLiteral("Monto adquisicion"));
    txtMontoEnajenacion =
        detailEdit(pnlVehiculo, grid, 4, 2, "txtMontoEnajenacion", QStringLiteral("Monto enajenacion"));
    txtValor = detailEdit(pnlVehiculo, grid, 5, 0, "txtValor", QStringLiteral("Valor"));
    txtColorExt = detailEdit(pnlVehiculo, grid, 5, 1, "txtColorExt", QStringLiteral("Color ext"));
    txtColorInt = detailEdit(pnlVehiculo, grid, 5, 2, "txtColorInt", QStringLiteral("Color int"));
    auto *aduana = new QGroupBox(QStringLiteral("Informacion aduanera"), pnlVehiculo);
    auto *aduanaGrid = new QGridLayout(aduana);
    aduanaGrid->setVerticalSpacing(0);
    txtNumeroAduana = detailEdit(aduana, aduanaGrid, 0, 0, "txtNumeroAduana", QStringLiteral("No doc."));
    txtFechaAduana = detailEdit(aduana, aduanaGrid, 0, 1, "txtFechaAduana", QStringLiteral("Fecha"));
    txtNombreAduana = detailEdit(aduana, aduanaGrid, 0, 2, "txtNombreAduana", QStringLiteral("Aduana"));
    // The six vehicle detail rows fill grid rows 0 to 11, so the customs box goes in row 12 across
    // all three columns and row 13 takes the extra height.
    grid->addWidget(aduana, 12, 0, 1, 3);
    grid->setRowStretch(13, 1);
    return pnlVehiculo;
}

QWidget *TfMain::buildCartaPorte() {
    pnlCartaPorte = new QFrame(this);
    pnlCartaPorte->setObjectName(QStringLiteral("pnlCartaPorte"));
    auto *layout = new QVBoxLayout(pnlCartaPorte);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *pnlTopCartaPorte = new QWidget(pnlCartaPorte);
    pnlTopCartaPorte->setObjectName(QStringLiteral("pnlTopCartaPorte"));
    auto *top = new QGridLayout(pnlTopCartaPorte);
    top->setContentsMargins(4, 0, 4, 0);
    top->setVerticalSpacing(0);
    txtTranspInternac =
        detailEdit(pnlTopCartaPorte, top, 0, 0, "txtTranspInternac", QStringLiteral(" Transp Internac"));
    txtEntradaSalidaMerc = detailEdit(pnlTopCartaPorte, top, 0, 1, "txtEntradaSalidaMerc", QStringLiteral("E/S"));
    txtPaisOrigenDestino =
        detailEdit(pnlTopCartaPorte, top, 0, 2, "txtPaisOrigenDestino", QStringLiteral("Origen/Destino"));
    txtTotalDistRec =
        detailEdit(pnlTopCartaPorte, top, 0, 3, "txtTotalDistRec", QStringLiteral("Total distancia (km)"));
    txtRegistroIstmo = detailEdit(pnlTopCartaPorte, top, 1, 0, "txtRegistroIstmo", QStringLiteral("Registro Istmo"));
    txtUbicacionPoloOrigen =
        detailEdit(pnlTopCartaPorte, top, 1, 1, "txtUbicacionPoloOrigen", QStringLiteral("Polo Origen"));
    txtUbicacionPoloDestino =
        detailEdit(pnlTopCartaPorte, top, 1, 2, "txtUbicacionPoloDestino", QStringLiteral("Polo Destino"));
    layout->addWidget(pnlTopCartaPorte);

    auto *ubicaciones = new QGroupBox(QStringLiteral("Ubicaciones"), pnlCartaPorte);
    // Fourteen columns for the locations.
    gridUbicaciones = newGrid(ubicaciones, "gridUbicaciones",
                              {QStringLiteral("Tipo"), QStringLiteral("ID Ubicacion"), QStringLiteral("Distancia"),
                               QStringLiteral("Nombre"), QStringLiteral("RFC"), QStringLiteral("Calle"),
                               QStringLiteral("Nº Ext"), QStringLiteral("Nº Int"), QStringLiteral("Colonia"),
                               QStringLiteral("Municipio"), QStringLiteral("Estado"), QStringLiteral("Pais"),
                               QStringLiteral("CP"), QStringLiteral("Salida | Llegada")});
    barUbicaciones = new TStatusPanels(2, ubicaciones);
    barUbicaciones->setObjectName(QStringLiteral("barUbicaciones"));
    auto *ub = new QVBoxLayout(ubicaciones);
    ub->setContentsMargins(2, 2, 2, 2);
    ub->setSpacing(0);
    ub->addWidget(gridUbicaciones, 1);
    ub->addWidget(barUbicaciones);
    // Locations and goods share the extra height equally; the bottom row with transport and figure
    // keeps its natural height.
    layout->addWidget(ubicaciones, 1);

    auto *mercancias = new QGroupBox(QStringLiteral("Mercancias"), pnlCartaPorte);
    // Eleven columns for the goods.
    gridMercancias = newGrid(mercancias, "gridMercancias",
                             {QStringLiteral("Cve Prod Serv"), QStringLiteral("Cve Unidad"), QStringLiteral("Unidad"),
                              QStringLiteral("Cant"), QStringLiteral("Descripcion"), QStringLiteral("Peso kg"),
                              QStringLiteral("Peligroso"), QStringLiteral("Cve Peligroso"), QStringLiteral("Embalaje"),
                              QStringLiteral("Tipo materia"), QStringLiteral("Descripcion materia")});
    barMercancias = new TStatusPanels(4, mercancias);
    barMercancias->setObjectName(QStringLiteral("barMercancias"));
    auto *me = new QVBoxLayout(mercancias);
    me->setContentsMargins(2, 2, 2, 2);
    me->setSpacing(0);
    me->addWidget(gridMercancias, 1);
    me->addWidget(barMercancias);
    layout->addWidget(mercancias, 1);

    auto *autotransporte = new QGroupBox(QStringLiteral("Autotransporte"), pnlCartaPorte);
    auto *at = new QGridLayout(autotransporte);
    at->setVerticalSpacing(0);
    txtConfigVehicular = detailEdit(autotransporte, at, 0, 0, "txtConfigVehicular", QStringLiteral("Configuracion"));
    txtPermSCT = detailEdit(autotransporte, at, 0, 1, "txtPermSCT", QStringLiteral("Permiso SCT"));
    txtNumPermisoSCT = detailEdit(autotransporte, at, 1, 0, "txtNumPermisoSCT", QStringLiteral("Nº permiso SCT"));
    txtPesoBrutoVehicular = detailEdit(autotransporte, at, 1, 1, "txtPesoBrutoVehicular", QStringLiteral("Peso (ton)"));
    txtPlacaVM = detailEdit(autotransporte, at, 2, 0, "txtPlacaVM", QStringLiteral("Placa"));
    txtAnioModeloVM = detailEdit(autotransporte, at, 2, 1, "txtAnioModeloVM", QStringLiteral("Modelo"));
    txtAseguraRespCivil =
        detailEdit(autotransporte, at, 3, 0, "txtAseguraRespCivil", QStringLiteral("Aseg resp civil"));
    txtPolizaRespCivil = detailEdit(autotransporte, at, 3, 1, "txtPolizaRespCivil", QStringLiteral("Poliza rep civil"));
    auto *figura = new QGroupBox(QStringLiteral("Figura de transporte"), pnlCartaPorte);
    auto *fi = new QGridLayout(figura);
    fi->setVerticalSpacing(0);
    txtTipoFigura = detailEdit(figura, fi, 0, 0, "txtTipoFigura", QStringLiteral("Tipo"));
    txtNombreFigura = detailEdit(figura, fi, 1, 0, "txtNombreFigura", QStringLiteral("Nombre"));
    txtRfcFigura = detailEdit(figura, fi, 2, 0, "txtRfcFigura", QStringLiteral("RFC"));
    txtNumLicencia = detailEdit(figura, fi, 3, 0, "txtNumLicencia", QStringLiteral("Num licencia"));
    auto *bottom = new QHBoxLayout;
    // The transport box gets two thirds of the width and the figure box one third.
    bottom->addWidget(autotransporte, 2);
    bottom->addWidget(figura, 1);
    layout->addLayout(bottom);
    return pnlCartaPorte;
}

// ---- Session ------------------------------------------------------------------------

void TfMain::ShowMenus(bool visible) {
    // Top-level menus are hidden through their menuAction; the status action is a plain action and
    // is handled on the next line.
    for (QMenu *m : {menuConfig, MenuItem2, MenuItem1})
        m->menuAction()->setVisible(visible);
    menuConsultaCfdi->setVisible(visible);
}

// Returns false when the login dialog is cancelled, leaving the window with its session parts
// hidden and its lists cleared.
bool TfMain::StartSession() {
    // Timers stop first so that no pending load runs while the previous session's data is being
    // cleared.
    tmrLoadFacturas->stop();
    tmrLoadConceptos->stop();
    ShowMenus(false);
    pnlFacturas->hide();
    pnlTopConceptos->hide();

    listFacturas.clear();
    gridFacturas->setRowCount(0);
    gridFacturas->resizeColumnsToContents();
    ClearSelection();
    CurrentUser = TUser();
    SetConfigPac(TConfigPac());
    // Clears panels 0 to 4; panel 5 is left as it is.
    for (int i = 0; i <= 4; ++i)
        barFacturas->ClearPanel(i);

    TfUserInput login;
    // The login dialog reports its messages through this window's notify hook.
    login.OnNotify = NotifyEvent();
    if (login.exec() != QDialog::Accepted)
        return false;

    // Mode and provider come from "data.ini" at every session start, never in between.
    StartPacSession();
    // Must follow StartPacSession, because the colours and the strip text depend on IsProduction.
    ShowModoPruebas();

    ShowMenus(true);
    // Hidden and disabled: the handlers check the flag again.
    menuConfig->menuAction()->setVisible(CurrentUser.isAdmin);
    menuConfig->menuAction()->setEnabled(CurrentUser.isAdmin);

    const QDate today = QDate::currentDate();
    // The range runs from midnight to 23:59:59 today. Each setDateTime that changes the value
    // emits dateTimeChanged and restarts tmrLoadFacturas, so a further load runs a second after
    // the direct one below.
    dtDateFrom->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    dtDateTo->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    pnlFacturas->show();
    pnlTopConceptos->show();
    barFacturas->SetPanel(0, QStringLiteral("Usuario: ") + CurrentUser.nameUser);
    // Loads right away, before the mode and provider panels are written.
    tmrLoadFacturasTimer();
    barFacturas->SetPanel(3, IsProduction() ? QStringLiteral("Timbrado: Producción")
                                            : QStringLiteral("Timbrado: Pruebas"));
    barFacturas->SetPanel(4, QStringLiteral("PAC: ") + ConfigPac().pac);
    return true;
}

void TfMain::btnSessionClick() {
    // Cancelling the login hides the window and ends the application; a successful login keeps the
    // window open with the new session.
    if (!StartSession()) {
        hide();
        QApplication::quit();
    }
}

void TfMain::ShowModoPruebas() {
    // Test mode paints both panels yellow and shows "MODO DE PRUEBAS"; production keeps them
    // silver with an empty strip.
    const QColor color = IsProduction() ? Silver : Yellow;
    setPanelColor(pnlFacturas, color);
    setPanelColor(pnlTopConceptos, color);
    pnlTopConceptos->setText(IsProduction() ? QString() : QStringLiteral("MODO DE PRUEBAS"));
}

void TfMain::ShowNotify(const QString &message, const QRect &rect) {
    // Hands the message and its area to the installed hooks' notify.
    Ui().notify(message, rect);
}

TNotifyEvent TfMain::NotifyEvent() {
    // The callback captures this, so it may be called only while the window exists.
    return [this](const QString &message, const QRect &rect) { ShowNotify(message, rect); };
}

// ---- Menus ----------------------------------------------------------------------------

bool TfMain::RequireAdmin() {
    // A non-admin gets an error message and a false result.
    if (CurrentUser.isAdmin)
        return true;
    ShowError(QStringLiteral("Se requieren permisos de administrador"));
    return false;
}

void TfMain::menuBusinessClick() {
    // Each configuration handler currently does only the admin check and discards its result.
    RequireAdmin();
}
void TfMain::menuEmisoresClick() {
    RequireAdmin();
}
void TfMain::menuSerieFolioClick() {
    RequireAdmin();
}
void TfMain::menuUsersClick() {
    RequireAdmin();
}
// The catalogue, status and password handlers have empty bodies.
void TfMain::menuArticulosClick() {}
void TfMain::menuAutotransportesClick() {}
void TfMain::menuFigurasTransporteClick() {}
void TfMain::menuReceptoresClick() {}
void TfMain::menuConsultaCfdiClick() {}
void TfMain::menuPassChangeClick() {}

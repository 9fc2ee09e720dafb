#pragma once

#include <QAction>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "records/Factura.h"
#include "records/Seleccion.h"
#include "windows/Notify.h"
#include "windows/StatusPanels.h"

// The main window: the session (login, menus, test-mode banner), the invoice list of a date
// range with its totals, the selected invoice's lines and complement details, and the
// actions on it. The flows and reports read the selection through Seleccion(), which first
// finishes a pending lines load.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(QWidget *parent = nullptr);
    ~TfMain() override;

    // ---- Session ----
    // Runs the session start; false when the login was cancelled (nothing is shown then).
    bool StartSession();
    // "Cerrar sesión": a new session; a cancelled login ends the program.
    void btnSessionClick();
    void ShowModoPruebas();
    // The notify callback handed to every window this one opens.
    void ShowNotify(const QString &message, const QRect &rect);
    TNotifyEvent NotifyEvent();

    // ---- Menus ----
    void menuBusinessClick();
    void menuEmisoresClick();
    void menuSerieFolioClick();
    void menuUsersClick();
    void menuArticulosClick();
    void menuAutotransportesClick();
    void menuFigurasTransporteClick();
    void menuReceptoresClick();
    void menuConsultaCfdiClick();
    void menuPassChangeClick();

    // ---- Invoice list ----
    // Rebuilds the list; the row of idToSelect (-1 none) is selected with its selection
    // steps, otherwise nothing is selected and the lines and details are cleared.
    void LoadFacturas(int idToSelect);
    void tmrLoadFacturasTimer();
    void tmrLoadConceptosTimer();
    void gridFacturasSelectCell(int row);
    // "Ver" 0, "Clonar" 1, "Modificar" 2, "Nueva" 3.
    void btnClick(int mode);
    void btnDelClick();
    // "Timbrar": stamps the selected invoice with the configured provider, then, with the
    // stamp stored, reloads the list on it and presses "Generar XML y PDF".
    void btnTimbrarClick();
    // The invoice editor's hand-over when it closes: the id of the saved invoice and whether
    // it was saved with "Guardar y timbrar".
    void EditorClosed(bool accepted, int idFactura, bool isTimbrar);
    // The invoice of the current row, or null.
    std::shared_ptr<TFactura> SelectedFactura() const;
    // The selected invoice with its lines and Carta Porte, after any pending load has run.
    const TSeleccion &Seleccion();
    int PendingTimbrarId() const { return m_idTimbrar; }

    // ---- Controls ----
    QMenu *menuConfig;
    QAction *menuBusiness, *menuEmisores, *menuSerieFolio, *menuUsers;
    QMenu *MenuItem2;
    QAction *menuArticulos, *menuAutotransportes, *menuFigurasTransporte, *menuReceptores;
    QAction *menuConsultaCfdi;
    QMenu *MenuItem1;
    QAction *menuPassChange;

    QSplitter *splitter;
    QWidget *pnlLeft;
    QFrame *pnlFacturas;
    QGroupBox *boxDates;
    QDateTimeEdit *dtDateFrom, *dtDateTo;
    QLineEdit *txtSearch;
    QToolButton *btnNew;
    QWidget *pnlIsExists;
    QToolButton *btnSee, *btnClone, *btnUpd, *btnDel, *btnTimbrar, *btnCancel, *btnXmlAndPdf, *btnAcuse, *btnEmail;
    QToolButton *btnSession;
    QTableWidget *gridFacturas;
    TStatusPanels *barFacturas;

    QSplitter *pnlRight;
    QWidget *pnlConceptos;
    QLabel *pnlTopConceptos;
    QTableWidget *gridConceptos;
    TStatusPanels *barConceptos;
    QScrollArea *pnlDetalles;
    QGroupBox *pnlPago, *pnlGlobal, *pnlVehiculo;
    QFrame *pnlCartaPorte;

    QLineEdit *txtPeriodicidad, *txtMeses, *txtAnio;
    QLineEdit *txtFechaPago, *txtFormaDePagoP, *txtMonto, *txtMonedaP, *txtNumParcialidad, *txtImpSaldoAnt,
        *txtImpPagado, *txtImpSaldoInsoluto;
    QLineEdit *txtMarca, *txtSubMarca, *txtTipo, *txtModelo, *txtClaveVehicular, *txtNumeroSerie, *txtNumeroMotor,
        *txtCilindros, *txtCombustible, *txtTransmision, *txtPasajeros, *txtPuertas, *txtProcedencia,
        *txtMontoAdquisicion, *txtMontoEnajenacion, *txtValor, *txtColorExt, *txtColorInt, *txtNumeroAduana,
        *txtFechaAduana, *txtNombreAduana;
    QLineEdit *txtTranspInternac, *txtEntradaSalidaMerc, *txtPaisOrigenDestino, *txtRegistroIstmo,
        *txtUbicacionPoloOrigen, *txtUbicacionPoloDestino, *txtTotalDistRec;
    QTableWidget *gridUbicaciones, *gridMercancias;
    TStatusPanels *barUbicaciones, *barMercancias;
    QLineEdit *txtConfigVehicular, *txtPermSCT, *txtNumPermisoSCT, *txtPesoBrutoVehicular, *txtPlacaVM,
        *txtAnioModeloVM, *txtAseguraRespCivil, *txtPolizaRespCivil;
    QLineEdit *txtTipoFigura, *txtNombreFigura, *txtRfcFigura, *txtNumLicencia;

    QTimer *tmrLoadFacturas;
    QTimer *tmrLoadConceptos;

    // The listed invoices, row i of gridFacturas being listFacturas[i].
    TFacturas listFacturas;

private:
    void buildMenus();
    void buildLeft();
    void buildRight();
    QWidget *buildPago();
    QWidget *buildGlobal();
    QWidget *buildVehiculo();
    QWidget *buildCartaPorte();
    QToolButton *actionButton(QWidget *parent, const QString &name, const QString &caption, int icon);

    void SetCheckColumns();
    void ShowMenus(bool visible);
    bool RequireAdmin();
    void SetStateButtons(const TFactura *factura);
    void ClearSelection();
    void ClearConceptos();
    void LoadConceptos();
    void LoadDetalles();
    void LoadCartaPorte(int idCartaPorte);
    void ClearCartaPorte();
    void ShowDetail(QWidget *panel, int height);

    TSeleccion m_seleccion;
    int m_idTimbrar = -1;
};

-- Tables of a new database that the schema upgrade does not create, in the shape an upgraded
-- database has them at version 3.0. Create the upgrade's own tables (emisores, tiposRelacion,
-- pagos_totales, pagos and the Carta Porte scripts) next. A line holding only "-- ;;" ends each
-- statement.
CREATE TABLE regimenes (
    id          INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    clave       TEXT NOT NULL DEFAULT (''),
    nameRegimen TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE formasPago (
    id            INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    clave         TEXT NOT NULL DEFAULT (''),
    nameFormaPago TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE metodosPago (
    id             INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    clave          TEXT NOT NULL DEFAULT (''),
    nameMetodoPago TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE usosCfdi (
    id          INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    clave       TEXT NOT NULL DEFAULT (''),
    nameUsoCfdi TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE periodos (
    id          INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    clave       TEXT NOT NULL DEFAULT (''),
    namePeriodo TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE meses (
    id      INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    clave   TEXT NOT NULL DEFAULT (''),
    nameMes TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE users (
    id       INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    nameUser TEXT NOT NULL DEFAULT (''),
    pass     TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE config (
    id                       INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    ver                      TEXT NOT NULL DEFAULT (''),
    nameBusiness             TEXT NOT NULL DEFAULT (''),
    pathLogo                 TEXT DEFAULT NULL,
    json                     TEXT NOT NULL DEFAULT ('{}'),
    serie                    text NOT NULL DEFAULT ('A'),
    folio                    integer NOT NULL DEFAULT (0),
    isTicketPdf              INTEGER NOT NULL DEFAULT (0),
    ticketPrinter            TEXT NOT NULL DEFAULT (''),
    isTicketDescriptionLines INTEGER NOT NULL DEFAULT (0),
    ticketCharsCount         INTEGER NOT NULL DEFAULT (40),
    sender                   TEXT NOT NULL DEFAULT (''),
    email                    TEXT NOT NULL DEFAULT (''),
    host                     TEXT NOT NULL DEFAULT (''),
    port                     INTEGER NOT NULL DEFAULT (465),
    passEmail                TEXT NOT NULL DEFAULT (''),
    isSsl                    INTEGER NOT NULL DEFAULT (1)
);
-- ;;
CREATE TABLE receptores (
    id              INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    nameReceptor    TEXT NOT NULL DEFAULT (''),
    rfc             TEXT NOT NULL DEFAULT (''),
    id_regimen      INTEGER NOT NULL DEFAULT (0),
    domicilioFiscal TEXT NOT NULL DEFAULT (''),
    email           TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE articulos (
    id            INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    codigo        TEXT NOT NULL DEFAULT (''),
    claveProdServ TEXT NOT NULL DEFAULT (''),
    claveUnidad   TEXT NOT NULL DEFAULT (''),
    unidad        TEXT NOT NULL DEFAULT (''),
    nameArticulo  TEXT NOT NULL DEFAULT (''),
    precio        REAL NOT NULL DEFAULT (0),
    isIva         INTEGER NOT NULL DEFAULT (0),
    iva           REAL NOT NULL DEFAULT (0)
);
-- ;;
CREATE TABLE vehiculos (
    id               INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    marca            TEXT NOT NULL DEFAULT (''),
    submarca         TEXT NOT NULL DEFAULT (''),
    tipo             TEXT NOT NULL DEFAULT (''),
    modelo           INTEGER NOT NULL DEFAULT (0),
    claveVehicular   TEXT NOT NULL DEFAULT (''),
    numeroSerie      TEXT NOT NULL DEFAULT (''),
    niv              TEXT NOT NULL DEFAULT (''),
    numeroMotor      TEXT NOT NULL DEFAULT (''),
    colorExt         TEXT NOT NULL DEFAULT (''),
    colorInt         TEXT NOT NULL DEFAULT (''),
    cilindros        TEXT NOT NULL DEFAULT (''),
    pasajeros        TEXT NOT NULL DEFAULT (''),
    combustible      TEXT NOT NULL DEFAULT (''),
    puertas          TEXT NOT NULL DEFAULT (''),
    transmision      TEXT NOT NULL DEFAULT (''),
    procedencia      TEXT NOT NULL DEFAULT (''),
    montoAdquisicion REAL NOT NULL DEFAULT (0),
    montoEnajenacion REAL NOT NULL DEFAULT (0),
    valor            REAL NOT NULL DEFAULT (0),
    isAduana         INTEGER NOT NULL DEFAULT (0),
    numeroAduana     TEXT NOT NULL DEFAULT (''),
    fechaAduana      TEXT DEFAULT NULL,
    nombreAduana     TEXT NOT NULL DEFAULT ('')
);
-- ;;
CREATE TABLE facturas (
    id                        INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    version                   TEXT NOT NULL DEFAULT (''),
    fechaExpedicion           TEXT NOT NULL DEFAULT (''),
    serie                     TEXT NOT NULL DEFAULT (''),
    folio                     INTEGER NOT NULL DEFAULT (0),
    lugarExpedicion           TEXT NOT NULL DEFAULT (''),
    tipoComprobante           TEXT NOT NULL DEFAULT (''),
    subtotal                  REAL NOT NULL DEFAULT (0),
    descuento                 REAL NOT NULL DEFAULT (0),
    total                     REAL NOT NULL DEFAULT (0),
    moneda                    TEXT NOT NULL DEFAULT (''),
    tipoCambio                REAL NOT NULL DEFAULT (0),
    formaPago                 TEXT NOT NULL DEFAULT (''),
    metodoPago                TEXT NOT NULL DEFAULT (''),
    condicionesDePago         TEXT NOT NULL DEFAULT (''),
    exportacion               TEXT NOT NULL DEFAULT (''),
    isGlobal                  INTEGER NOT NULL DEFAULT (0),
    periodicidad              TEXT NOT NULL DEFAULT (''),
    meses                     TEXT NOT NULL DEFAULT (''),
    anio                      TEXT NOT NULL DEFAULT (''),
    id_emisor                 INTEGER DEFAULT NULL,
    nameEmisor                TEXT NOT NULL DEFAULT (''),
    rfcEmisor                 TEXT NOT NULL DEFAULT (''),
    regimenFiscalEmisor       TEXT NOT NULL DEFAULT (''),
    nameReceptor              TEXT NOT NULL DEFAULT (''),
    rfcReceptor               TEXT NOT NULL DEFAULT (''),
    regimenFiscalReceptor     TEXT NOT NULL DEFAULT (''),
    domicilioFiscalReceptor   TEXT NOT NULL DEFAULT (''),
    usoCfdi                   TEXT NOT NULL DEFAULT (''),
    totalImpuestosTrasladados REAL NOT NULL DEFAULT (0),
    nameUser                  TEXT NOT NULL DEFAULT (''),
    id_vehiculo               INTEGER DEFAULT NULL REFERENCES vehiculos (id) ON DELETE SET NULL ON UPDATE CASCADE,
    uuid                      TEXT DEFAULT NULL,
    noCertificado             TEXT NOT NULL DEFAULT (''),
    selloCfdi                 TEXT NOT NULL DEFAULT (''),
    selloSat                  TEXT NOT NULL DEFAULT (''),
    cadenaOriginal            TEXT NOT NULL DEFAULT (''),
    rfcProvCertif             TEXT NOT NULL DEFAULT (''),
    noCertificadoSat          TEXT NOT NULL DEFAULT (''),
    fechaTimbrado             TEXT NOT NULL DEFAULT (''),
    xml                       TEXT NOT NULL DEFAULT (''),
    qr                        BLOB DEFAULT NULL,
    isProduction              INTEGER NOT NULL DEFAULT (0),
    isCanceled                INTEGER NOT NULL DEFAULT (0),
    cfdiRelacionado           TEXT NOT NULL DEFAULT (''),
    tipoRelacion              TEXT NOT NULL DEFAULT (''),
    totalImpuestosRetenidos   REAL NOT NULL DEFAULT (0),
    motivoCancelacion         TEXT NOT NULL DEFAULT (''),
    fechaCancelacion          TEXT NOT NULL DEFAULT (''),
    folioSustitucion          TEXT NOT NULL DEFAULT (''),
    acuseCancelacion          TEXT NOT NULL DEFAULT (''),
    pac                       TEXT NOT NULL DEFAULT ('MF'),
    id_pagoTotales            INTEGER REFERENCES pagos_totales (id) ON DELETE CASCADE ON UPDATE CASCADE,
    id_cartaPorte             INTEGER REFERENCES cartasPorte (id) ON DELETE CASCADE ON UPDATE CASCADE
);
-- ;;
CREATE TABLE conceptos (
    id               INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    id_factura       INTEGER NOT NULL REFERENCES facturas (id) ON DELETE CASCADE ON UPDATE CASCADE,
    claveProdServ    TEXT NOT NULL DEFAULT (''),
    claveUnidad      TEXT NOT NULL DEFAULT (''),
    unidad           TEXT NOT NULL DEFAULT (''),
    noIdentificacion TEXT NOT NULL DEFAULT (''),
    cantidad         REAL NOT NULL DEFAULT (0),
    descripcion      TEXT NOT NULL DEFAULT (''),
    valorUnitario    REAL NOT NULL DEFAULT (0),
    importe          REAL NOT NULL DEFAULT (0),
    descuento        REAL NOT NULL DEFAULT (0),
    baseIva          REAL NOT NULL DEFAULT (0),
    tipoFactorIva    TEXT NOT NULL DEFAULT (''),
    tasaOCuotaIva    REAL NOT NULL DEFAULT (0),
    importeIva       REAL NOT NULL DEFAULT (0),
    cuentaPredial    TEXT NOT NULL DEFAULT (''),
    objetoImp        TEXT NOT NULL DEFAULT ('02'),
    isIva            INTEGER NOT NULL DEFAULT (1),
    isIsrRet         INTEGER NOT NULL DEFAULT (0),
    baseIsrRet       REAL NOT NULL DEFAULT (0),
    tipoFactorIsrRet TEXT NOT NULL DEFAULT (''),
    tasaOCuotaIsrRet REAL NOT NULL DEFAULT (0),
    importeIsrRet    REAL NOT NULL DEFAULT (0),
    isIvaRet         INTEGER NOT NULL DEFAULT (0),
    baseIvaRet       REAL NOT NULL DEFAULT (0),
    tipoFactorIvaRet TEXT NOT NULL DEFAULT (''),
    tasaOCuotaIvaRet REAL NOT NULL DEFAULT (0),
    importeIvaRet    REAL NOT NULL DEFAULT (0),
    numeroPedimento  TEXT NOT NULL DEFAULT ('')
);

CREATE TABLE figurasTransporteCatalogo (
    id                   INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    tipoFigura           TEXT NOT NULL DEFAULT (''),
    rfcFigura            TEXT NOT NULL DEFAULT (''),
    nombreFigura         TEXT NOT NULL DEFAULT (''),
    numLicencia          TEXT NOT NULL DEFAULT (''),
    calleFigura          TEXT NOT NULL DEFAULT (''),
    numeroExteriorFigura TEXT NOT NULL DEFAULT (''),
    numeroInteriorFigura TEXT NOT NULL DEFAULT (''),
    coloniaFigura        TEXT NOT NULL DEFAULT (''),
    municipioFigura      TEXT NOT NULL DEFAULT (''),
    estadoFigura         TEXT NOT NULL DEFAULT (''),
    paisFigura           TEXT NOT NULL DEFAULT (''),
    codigoPostalFigura   TEXT NOT NULL DEFAULT ('')
);

CREATE TABLE autotransportesCatalogo (
    id                 INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    permSCT            TEXT NOT NULL DEFAULT (''),
    numPermisoSCT      TEXT NOT NULL DEFAULT (''),
    configVehicular    TEXT NOT NULL DEFAULT (''),
    pesoBrutoVehicular REAL NOT NULL DEFAULT (0),
    placaVM            TEXT NOT NULL DEFAULT (''),
    anioModeloVM       INTEGER NOT NULL DEFAULT (0),
    aseguraRespCivil   TEXT NOT NULL DEFAULT (''),
    polizaRespCivil    TEXT NOT NULL DEFAULT (''),
    aseguraMedAmbiente TEXT NOT NULL DEFAULT (''),
    polizaMedAmbiente  TEXT NOT NULL DEFAULT (''),
    subTipoRem         TEXT NOT NULL DEFAULT (''),
    placa              TEXT NOT NULL DEFAULT (''),
    subTipoRem2        TEXT NOT NULL DEFAULT (''),
    placa2             TEXT NOT NULL DEFAULT ('')
);

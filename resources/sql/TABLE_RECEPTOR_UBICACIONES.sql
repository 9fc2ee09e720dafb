CREATE TABLE receptor_ubicaciones (
    id             INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    id_receptor    INTEGER NOT NULL,
    tipoUbicacion  TEXT NOT NULL DEFAULT ('Origen'),
    idUbicacion    TEXT NOT NULL DEFAULT ('OR000001'),
    calle          TEXT NOT NULL DEFAULT (''),
    numeroExterior TEXT NOT NULL DEFAULT (''),
    numeroInterior TEXT NOT NULL DEFAULT (''),
    colonia        TEXT NOT NULL DEFAULT (''),
    municipio      TEXT NOT NULL DEFAULT (''),
    estado         TEXT NOT NULL DEFAULT (''),
    pais           TEXT NOT NULL DEFAULT ('MEX'),
    codigoPostal   TEXT NOT NULL DEFAULT (''),
    CONSTRAINT receptorubicaciones_receptores_FK FOREIGN KEY (id_receptor) REFERENCES receptores(id) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE ubicacionesCP (
    id                          INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    id_cartaPorte               INTEGER NOT NULL,
    tipoUbicacion               TEXT NOT NULL DEFAULT ('Origen'),
    idUbicacion                 TEXT NOT NULL DEFAULT (''),
    rfcRemitenteDestinatario    TEXT NOT NULL DEFAULT ('XAXX010101000'),
    nombreRemitenteDestinatario TEXT NOT NULL DEFAULT (''),
    fechaHoraSalidaLlegada      TEXT NOT NULL DEFAULT ('2000-01-01T00:00:00'),
    distanciaRecorrida          REAL NOT NULL DEFAULT (0),
    calle                       TEXT NOT NULL DEFAULT (''),
    numeroExterior              TEXT NOT NULL DEFAULT (''),
    numeroInterior              TEXT NOT NULL DEFAULT (''),
    colonia                     TEXT NOT NULL DEFAULT (''),
    municipio                   TEXT NOT NULL DEFAULT (''),
    estado                      TEXT NOT NULL DEFAULT (''),
    pais                        TEXT NOT NULL DEFAULT ('MEX'),
    codigoPostal                TEXT NOT NULL DEFAULT ('00000'),
    CONSTRAINT ubicaciones_cartasPorte_FK FOREIGN KEY (id_cartaPorte) REFERENCES cartasPorte(id) ON DELETE CASCADE ON UPDATE CASCADE
);

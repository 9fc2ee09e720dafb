CREATE TABLE mercanciasCP (
    id                   INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    id_cartaPorte        INTEGER NOT NULL,
    bienesTransp         TEXT NOT NULL DEFAULT (''),
    descripcion          TEXT NOT NULL DEFAULT (''),
    cantidad             REAL NOT NULL DEFAULT (1),
    claveUnidad          TEXT NOT NULL DEFAULT (''),
    unidad               TEXT NOT NULL DEFAULT (''),
    pesoEnKg             REAL NOT NULL DEFAULT (0),
    materialPeligroso    TEXT NOT NULL DEFAULT ('No'),
    cveMaterialPeligroso TEXT NOT NULL DEFAULT (''),
    embalaje             TEXT NOT NULL DEFAULT (''),
    tipoMateria          TEXT NOT NULL DEFAULT (''),
    descripcionMateria   TEXT NOT NULL DEFAULT (''),
    CONSTRAINT mercancias_cartasPorte_FK FOREIGN KEY (id_cartaPorte) REFERENCES cartasPorte(id) ON DELETE CASCADE ON UPDATE CASCADE
);

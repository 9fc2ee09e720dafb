CREATE TABLE cantidadesTransportaCP (
    id           INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    id_mercancia INTEGER NOT NULL,
    id_ubicacion INTEGER NOT NULL,
    idOrigen     TEXT NOT NULL DEFAULT (''),
    cantidad     REAL NOT NULL DEFAULT (0),
    CONSTRAINT cantidadesTransporta_mercancias_FK FOREIGN KEY (id_mercancia) REFERENCES mercanciasCP(id) ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT cantidadesTransporta_ubicaciones_FK FOREIGN KEY (id_ubicacion) REFERENCES ubicacionesCP(id) ON DELETE CASCADE ON UPDATE CASCADE
);

CREATE TABLE regimenesAduanerosCP (
    id                 INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    id_cartaPorte      INTEGER NOT NULL,
    id_regimenAduanero INTEGER NOT NULL,
    CONSTRAINT id_cartaPorte_cartasPorte_FK FOREIGN KEY (id_cartaPorte) REFERENCES cartasPorte(id) ON DELETE CASCADE ON UPDATE CASCADE,
    CONSTRAINT id_regimenAduanero_regimenesAduaneros_FK FOREIGN KEY (id_regimenAduanero) REFERENCES regimenesAduaneros(id) ON DELETE CASCADE ON UPDATE CASCADE
);

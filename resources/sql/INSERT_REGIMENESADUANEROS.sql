INSERT INTO regimenesAduaneros (clave, descripcion) VALUES
    ('IMD', 'Definitivo de importacion.'),
    ('EXD', 'Definitivo de exportacion.'),
    ('ITR', 'Temporales de importacion para retomar al extranjero en el mismo estado.'),
    ('ITE', 'Temporales de importacion para elaboracion, transformacion o reparacion para empresas con programa IMMEX.'),
    ('ETR', 'Temporales de exportacion para retornar al pais en el mismo estado.'),
    ('ETE', 'Temporales de exportacion para elaboracion, transformacion o reparacion.'),
    ('DFI', 'Deposito Fiscal.'),
    ('RFE', 'Elaboracion, transformacion o reparacion en recinto fiscalizado.'),
    ('RFS', 'Recinto fiscalizado estrategico.'),
    ('TRA', 'Transitos.');

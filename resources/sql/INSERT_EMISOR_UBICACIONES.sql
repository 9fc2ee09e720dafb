INSERT INTO emisor_ubicaciones (id, id_emisor, tipoUbicacion, idUbicacion, calle, numeroExterior, numeroInterior, colonia, municipio, estado, pais, codigoPostal) VALUES
    (-1, 0, 'Origen', 'OR000001', 'AV MALECON', '1000', 'A', '0002', '053', 'MIC', 'MEX', '58000'),
    (0, 0, 'Destino', 'DE000001', 'AV CIRCUNVALACION', '2000', 'B', '0291', '039', 'JAL', 'MEX', '44680');

INSERT INTO receptor_ubicaciones (id, id_receptor, tipoUbicacion, idUbicacion, calle, numeroExterior, numeroInterior, colonia, municipio, estado, pais, codigoPostal) VALUES
    (0, 0, 'Destino', 'DE000001', 'ABASOLO', '500', '', '1026', '035', 'COA', 'MEX', '27054');

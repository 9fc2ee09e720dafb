INSERT INTO figurasTransporteCatalogo (id, tipoFigura, rfcFigura, nombreFigura, numLicencia, calleFigura, numeroExteriorFigura, numeroInteriorFigura, coloniaFigura, municipioFigura, estadoFigura, paisFigura, codigoPostalFigura) VALUES
    (0, '01', 'EKU9003173C9', 'ESCUELA KEMPER URGATE', 'JAL123465', 'CALLE 2', '500', 'Z', '0002', '053', 'MIC', 'MEX', 58000);

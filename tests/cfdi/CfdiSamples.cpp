/*
 * Builds fixed invoice records for the CFDI tests. baseFactura fills the fields every invoice
 * shares, linea makes a line and tasa adds a line's transferred IVA. Each Sample function then
 * overrides fields and sets the invoice totals by hand from its lines. The ids tie the records
 * together: SamplePagoDetalle points at SamplePagoTotales' id 3 and at SampleIngreso's related
 * UUID, serie and folio, SampleVehiculoFactura names vehicle 5, and every Carta Porte record
 * carries id 30. All amounts come from decimal text through Amount.
 */
#include "tests/cfdi/CfdiSamples.h"

#include <QDate>
#include <QTime>

// Splits the text at the first dot and reads the fraction as exactly four digits, padding with
// zeros and dropping any beyond. The sign of the whole part is applied to the fraction too.
// Example "-12.05": whole "-12", fraction "0500", raw = -12 × Money::Scale − 500. A missing whole
// part, as in ".5", reads as 0.
Money Amount(const char *text) {
    const QString s = QString::fromLatin1(text);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : (s.mid(dot + 1) + QStringLiteral("0000")).left(4);
    // The sign is checked on the text, not the number, so "-0.5" still comes out negative even
    // though "-0" parses as 0.
    const bool negative = whole.startsWith(QLatin1Char('-'));
    const int64_t raw = whole.toLongLong() * Money::Scale + (negative ? -1 : 1) * frac.toLongLong();
    return Money::fromRaw(raw);
}

namespace {
// Callers overwrite whatever differs, so the fixed expedition date and receiver data apply only
// where a sample leaves them as they are.
std::shared_ptr<TFactura> baseFactura(int id, const QString &tipo) {
    auto f = std::make_shared<TFactura>();
    f->id = id;
    f->fechaExpedicion = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30));
    f->lugarExpedicion = QStringLiteral("26015");
    f->tipoComprobante = tipo;
    f->moneda = QStringLiteral("MXN");
    f->idEmisor = 1;
    f->rfcEmisor = QStringLiteral("EKU9003173C9");
    f->nameEmisor = QStringLiteral("ESCUELA KEMPER URGATE");
    f->regimenFiscalEmisor = QStringLiteral("601");
    f->rfcReceptor = QStringLiteral("URE180429TM6");
    f->nameReceptor = QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA");
    f->regimenFiscalReceptor = QStringLiteral("601");
    f->domicilioFiscalReceptor = QStringLiteral("86991");
    f->usoCfdi = QStringLiteral("G03");
    return f;
}

// The IVA base starts equal to the amount, so a caller that applies a discount must lower baseIva
// before calling tasa.
std::shared_ptr<TConcepto> linea(int idFactura, const char *descripcion, const char *cantidad,
                                 const char *valorUnitario) {
    auto c = std::make_shared<TConcepto>();
    c->id = -1;
    c->idFactura = idFactura;
    c->descripcion = QString::fromUtf8(descripcion);
    c->cantidad = Amount(cantidad);
    c->valorUnitario = Amount(valorUnitario);
    c->importe = c->cantidad * c->valorUnitario;
    c->tipoFactorIva = QStringLiteral("Tasa");
    c->baseIva = c->importe;
    return c;
}

// Derives the IVA from the base as it is now, rounded to two decimals by roundedAway: base 190 at
// 0.16 gives 30.40, and base 37.5 at 0.16 gives 6.00.
void tasa(TConcepto &c, const char *rate) {
    c.tasaOCuotaIva = Amount(rate);
    c.importeIva = (c.baseIva * c.tasaOCuotaIva).roundedAway(2);
}
} // namespace

TSeleccion SampleIngreso() {
    TSeleccion s;
    s.factura = baseFactura(7, QStringLiteral("I"));
    TFactura &f = *s.factura;
    f.serie = QStringLiteral("A");
    f.folio = 15;
    f.formaPago = QStringLiteral("03");
    f.metodoPago = QStringLiteral("PUE");
    f.condicionesDePago = QStringLiteral("Contado");
    f.rfcReceptor = QStringLiteral("XAXX010101000");
    f.nameReceptor = QStringLiteral("PUBLICO \"EN\" GENERAL & CIA");
    f.regimenFiscalReceptor = QStringLiteral("616");
    f.domicilioFiscalReceptor = QStringLiteral("26015");
    f.usoCfdi = QStringLiteral("S01");
    f.isGlobal = true;
    f.periodicidad = QStringLiteral("01");
    f.meses = QStringLiteral("03");
    f.anio = QStringLiteral("2024");
    f.cfdiRelacionado = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    f.tipoRelacion = QStringLiteral("04");

    auto l1 = linea(7, "Servicio de mantenimiento", "2", "100");
    l1->claveProdServ = QStringLiteral("72101500");
    l1->claveUnidad = QStringLiteral("E48");
    l1->unidad = QStringLiteral("Servicio");
    l1->noIdentificacion = QStringLiteral("P-001");
    l1->descuento = Amount("10");
    // 2 × 100 − 10 = 190. This has to come before tasa, which reads baseIva.
    l1->baseIva = l1->importe - l1->descuento;
    tasa(*l1, "0.16");
    l1->isIvaRet = true;
    l1->baseIvaRet = l1->baseIva;
    l1->tipoFactorIvaRet = QStringLiteral("Tasa");
    // The withheld amounts are written out, not computed: 190 × 0.106667 ≈ 20.27 and 190 × 0.10 =
    // 19.
    l1->tasaOCuotaIvaRet = 0.106667f;
    l1->importeIvaRet = Amount("20.27");
    l1->isIsrRet = true;
    l1->baseIsrRet = l1->baseIva;
    l1->tipoFactorIsrRet = QStringLiteral("Tasa");
    l1->tasaOCuotaIsrRet = 0.10f;
    l1->importeIsrRet = Amount("19");
    l1->numeroPedimento = QStringLiteral("23  47  3807  3000123");

    auto l2 = linea(7, "Refacción en zona fronteriza", "1", "50");
    tasa(*l2, "0.08");
    auto l3 = linea(7, "Libro", "1", "30");
    tasa(*l3, "0");
    l3->cuentaPredial = QStringLiteral("1234567890");
    auto l4 = linea(7, "Colegiatura", "3", "10");
    // tasa is not called for the exempt line, so it keeps the importeIva it was built with and
    // adds nothing to the transferred total.
    l4->tipoFactorIva = QStringLiteral("Exento");
    l4->tasaOCuotaIva = Money();
    s.conceptos = {l1, l2, l3, l4};

    // The line amounts are 200 + 50 + 30 + 30; the discount is l1's.
    f.subtotal = Amount("310");
    f.descuento = Amount("10");
    // 30.40 + 4.00 = 34.40. The 0 % line's IVA is zero and the exempt line has none.
    f.totalImpuestosTrasladados = l1->importeIva + l2->importeIva;
    f.totalImpuestosRetenidos = l1->importeIvaRet + l1->importeIsrRet;
    // 310 − 10 + 34.40 − 39.27 = 295.13.
    f.total = f.subtotal - f.descuento + f.totalImpuestosTrasladados - f.totalImpuestosRetenidos;
    return s;
}

// Each line is 3 × 12.5 = 37.5 with IVA 6.00, so n lines give a subtotal of 37.5 n and a total of
// 43.5 n. With lines ≤ 0 the list is empty and the totals stay as constructed.
TSeleccion SampleIngresoLineas(int lines) {
    TSeleccion s;
    s.factura = baseFactura(8, QStringLiteral("I"));
    TFactura &f = *s.factura;
    f.serie = QStringLiteral("B");
    f.folio = 100;
    f.formaPago = QStringLiteral("01");
    f.metodoPago = QStringLiteral("PUE");
    for (int i = 0; i < lines; ++i) {
        auto c = linea(8, "Artículo de ferretería con descripción larga", "3", "12.5");
        // The number is zero-padded to five digits: i = 0 gives "ART-00001", and past 99999 it
        // simply grows wider.
        c->noIdentificacion = QStringLiteral("ART-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        c->unidad = QStringLiteral("Pieza");
        tasa(*c, "0.16");
        f.subtotal += c->importe;
        f.totalImpuestosTrasladados += c->importeIva;
        s.conceptos.append(c);
    }
    f.total = f.subtotal + f.totalImpuestosTrasladados;
    return s;
}

// The totals add up: 1000 + 160 + 200 − 106.67 − 100 = 1153.33, the amount paid in
// SamplePagoDetalle.
TPagoTotales SamplePagoTotales() {
    TPagoTotales t;
    t.id = 3;
    t.totalRetencionesIva = Amount("106.67");
    t.totalRetencionesIsr = Amount("100");
    t.totalTrasladosBaseIva16 = Amount("1000");
    t.totalTrasladosImpuestoIva16 = Amount("160");
    t.totalTrasladosBaseIvaExento = Amount("200");
    t.montoTotalPagos = Amount("1153.33");
    return t;
}

// One payment settling the whole balance. It uses the UUID that SampleIngreso names as its related
// CFDI, together with SampleIngreso's serie A and folio 15. The previous balance equals the amount
// paid, and the remaining balance is an empty Money().
TPago SamplePagoDetalle() {
    TPago p;
    p.id = 4;
    p.idPagoTotales = 3;
    p.fechaPago = QStringLiteral("2024-03-06T12:00:00");
    p.formaDePagoP = QStringLiteral("03");
    p.monedaP = QStringLiteral("MXN");
    p.tipoCambioP = Amount("1");
    p.monto = Amount("1153.33");
    p.idDocumento = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    p.serie = QStringLiteral("A");
    p.folio = QStringLiteral("15");
    p.monedaDR = QStringLiteral("MXN");
    p.equivalenciaDR = Amount("1");
    p.numParcialidad = 1;
    p.impSaldoAnt = Amount("1153.33");
    p.impPagado = Amount("1153.33");
    p.impSaldoInsoluto = Money();
    p.objetoImpDR = QStringLiteral("02");
    p.retencionesBaseIva = Amount("1000");
    p.retencionesTasaIva = 0.106667f;
    // 1000 × 0.106667 = 106.6670, written out as 106.67.
    p.retencionesImpuestoIva = Amount("106.67");
    p.retencionesBaseIsr = Amount("1000");
    p.retencionesTasaIsr = 0.10f;
    p.retencionesImpuestoIsr = Amount("100");
    p.trasladosBaseIva16 = Amount("1000");
    p.trasladosImpuestoIva16 = Amount("160");
    p.trasladosBaseIvaExento = Amount("200");
    return p;
}

// The payment invoice carries no amounts itself: one line of value 0 without IVA. The money sits
// in the totals that idPagoTotales 3 names.
TSeleccion SamplePago() {
    TSeleccion s;
    s.factura = baseFactura(9, QStringLiteral("P"));
    TFactura &f = *s.factura;
    f.moneda = QStringLiteral("XXX");
    f.usoCfdi = QStringLiteral("CP01");
    f.idPagoTotales = 3;
    auto c = linea(9, "Pago", "1", "0");
    c->claveProdServ = QStringLiteral("84111506");
    c->claveUnidad = QStringLiteral("ACT");
    c->objetoImp = QStringLiteral("01");
    c->isIva = false;
    s.conceptos = {c};
    return s;
}

// id 5 is what SampleVehiculoFactura stores in idVehiculo, and montoEnajenacion equals that
// invoice's unit value of 180000.5.
TVehiculo SampleVehiculo() {
    TVehiculo v;
    v.id = 5;
    v.marca = QStringLiteral("NISSAN");
    v.tipo = QStringLiteral("SEDAN");
    v.modelo = 2018;
    v.claveVehicular = QStringLiteral("0030601");
    v.numeroSerie = QStringLiteral("3N1CN7AD5JL800123");
    v.niv = QStringLiteral("3N1CN7AD5JL800123");
    v.numeroMotor = QStringLiteral("HR16123456789012345"); // 19 characters: cut to 17
    v.montoAdquisicion = Amount("150000");
    v.montoEnajenacion = Amount("180000.5");
    v.valor = Amount("160000");
    v.isAduana = true;
    v.numeroAduana = QStringLiteral("17  47  3807  7000123");
    v.fechaAduana = QStringLiteral("2017-11-20");
    v.nombreAduana = QStringLiteral("NUEVO LAREDO");
    return v;
}

TSeleccion SampleVehiculoFactura() {
    TSeleccion s;
    s.factura = baseFactura(10, QStringLiteral("I"));
    TFactura &f = *s.factura;
    f.formaPago = QStringLiteral("03");
    f.metodoPago = QStringLiteral("PUE");
    f.idVehiculo = 5;
    // 180000.5 × 0.16 = 28800.08, so the total is 208800.58.
    auto c = linea(10, "Automóvil usado NISSAN SENTRA 2018", "1", "180000.5");
    c->claveProdServ = QStringLiteral("25101503");
    c->claveUnidad = QStringLiteral("H87");
    tasa(*c, "0.16");
    s.conceptos = {c};
    f.subtotal = c->importe;
    f.totalImpuestosTrasladados = c->importeIva;
    f.total = f.subtotal + f.totalImpuestosTrasladados;
    return s;
}

// The international variant is issued to the issuer itself with value 0 and no IVA, so it sets no
// totals. The national variant bills 5000 plus 800 IVA, for a total of 5800.
TSeleccion SampleCartaPorte(bool internacional) {
    TSeleccion s;
    s.factura = baseFactura(11, internacional ? QStringLiteral("T") : QStringLiteral("I"));
    TFactura &f = *s.factura;
    f.idCartaPorte = 30;
    if (internacional) {
        f.moneda = QStringLiteral("XXX");
        f.rfcReceptor = f.rfcEmisor;
        f.nameReceptor = f.nameEmisor;
        f.domicilioFiscalReceptor = f.lugarExpedicion;
        f.usoCfdi = QStringLiteral("S01");
    } else {
        f.formaPago = QStringLiteral("03");
        f.metodoPago = QStringLiteral("PUE");
    }
    auto c = linea(11, "Flete de Culiacán a Mazatlán", "1", internacional ? "0" : "5000");
    c->claveProdServ = QStringLiteral("78101800");
    c->claveUnidad = QStringLiteral("E48");
    if (internacional) {
        c->objetoImp = QStringLiteral("01");
        c->isIva = false;
    } else {
        tasa(*c, "0.16");
        f.subtotal = c->importe;
        f.totalImpuestosTrasladados = c->importeIva;
        f.total = f.subtotal + f.totalImpuestosTrasladados;
    }
    s.conceptos = {c};

    auto cp = std::make_shared<TCartaPorte>();
    cp->id = 30;
    cp->version = QStringLiteral("3.1");
    cp->idCCP = QStringLiteral("CCCBCADE-1234-4A5B-8C9D-0123456789AB");
    // The two destinations' distances: 150.5 + 200 = 350.5.
    cp->totalDistRec = Amount("350.5");
    cp->registroIstmo = QStringLiteral("No");
    cp->transpInternac = internacional ? QStringLiteral("Sí") : QStringLiteral("No");
    if (internacional) {
        cp->entradaSalidaMerc = QStringLiteral("Entrada");
        cp->paisOrigenDestino = QStringLiteral("USA");
        cp->viaEntradaSalida = QStringLiteral("01");
    }
    // The sum of the goods' weights, 1000.25 + 500. numTotalMercancias 2 matches the two goods.
    cp->pesoBrutoTotal = Amount("1500.25");
    cp->unidadPeso = QStringLiteral("KGM");
    cp->numTotalMercancias = 2;
    cp->tipoFigura = QStringLiteral("01");
    cp->rfcFigura = QStringLiteral("VAAM130719H60");
    cp->nombreFigura = QStringLiteral("MARCO VAZQUEZ AGUIRRE");
    cp->numLicencia = QStringLiteral("SIN123456");
    cp->calleFigura = QStringLiteral("Av. Obregón");
    cp->numeroExteriorFigura = QStringLiteral("120");
    cp->coloniaFigura = QStringLiteral("0347");
    cp->municipioFigura = QStringLiteral("006");
    cp->estadoFigura = QStringLiteral("SIN");
    cp->paisFigura = QStringLiteral("MEX");
    cp->codigoPostalFigura = QStringLiteral("80000");
    cp->permSCT = QStringLiteral("TPAF01");
    cp->numPermisoSCT = QStringLiteral("0012345");
    cp->configVehicular = QStringLiteral("C2R2");
    cp->pesoBrutoVehicular = Amount("12.5");
    cp->placaVM = QStringLiteral("ABC1234");
    cp->anioModeloVM = 2020;
    cp->aseguraRespCivil = QStringLiteral("SEGUROS DEL PACIFICO");
    cp->polizaRespCivil = QStringLiteral("RC-778899");
    cp->aseguraMedAmbiente = QStringLiteral("SEGUROS VERDES");
    cp->polizaMedAmbiente = QStringLiteral("MA-112233");
    cp->subTipoRem = QStringLiteral("CTR004");
    cp->placa = QStringLiteral("XYZ987");
    s.cartaPorte = cp;

    if (internacional) {
        for (const char *clave : {"IMD", "ITR"}) {
            auto r = std::make_shared<TRegimenAduaneroCP>();
            r->idCartaPorte = 30;
            r->clave = QString::fromLatin1(clave);
            s.regimenesAduaneros.append(r);
        }
    }

    // The text location ids ("OR000001", "DE000002", …) are the ones the quantities below name in
    // idOrigen and idDestino. The numeric ids 51–53 are the ones they name in idUbicacion.
    auto ubicacion = [](int id, const char *tipo, const char *idUbicacion, const char *fecha, const char *distancia,
                        const char *cp) {
        auto u = std::make_shared<TUbicacionCP>();
        u->id = id;
        u->idCartaPorte = 30;
        u->tipoUbicacion = QString::fromLatin1(tipo);
        u->idUbicacion = QString::fromLatin1(idUbicacion);
        u->rfcRemitenteDestinatario = QStringLiteral("EKU9003173C9");
        u->nombreRemitenteDestinatario = QStringLiteral("ESCUELA KEMPER URGATE");
        u->fechaHoraSalidaLlegada = QString::fromLatin1(fecha);
        u->distanciaRecorrida = Amount(distancia);
        u->estado = QStringLiteral("SIN");
        u->pais = QStringLiteral("MEX");
        u->codigoPostal = QString::fromLatin1(cp);
        return u;
    };
    auto origen = ubicacion(51, "Origen", "OR000001", "2024-03-05T08:00:00", "0", "80000");
    origen->calle = QStringLiteral("Carretera Internacional");
    origen->numeroExterior = QStringLiteral("KM 5");
    origen->colonia = QStringLiteral("0347");
    origen->municipio = QStringLiteral("006");
    s.ubicaciones = {origen, ubicacion(52, "Destino", "DE000002", "2024-03-05T12:00:00", "150.5", "82000"),
                     ubicacion(53, "Destino", "DE000003", "2024-03-05T16:30:00", "200", "82100")};

    // Captures internacional so that tipoMateria is set only on goods of the international
    // variant.
    auto mercancia = [internacional](int id, const char *clave, const char *descripcion, const char *cantidad,
                                     const char *peso) {
        auto m = std::make_shared<TMercanciaCP>();
        m->id = id;
        m->idCartaPorte = 30;
        m->bienesTransp = QString::fromLatin1(clave);
        m->descripcion = QString::fromUtf8(descripcion);
        m->cantidad = Amount(cantidad);
        m->claveUnidad = QStringLiteral("H87");
        m->unidad = QStringLiteral("Pieza");
        m->pesoEnKg = Amount(peso);
        m->materialPeligroso = QStringLiteral("No");
        if (internacional)
            m->tipoMateria = QStringLiteral("01");
        return m;
    };
    auto peligroso = mercancia(42, "10101500", "Químico de limpieza", "5", "500");
    peligroso->materialPeligroso = QStringLiteral("Sí");
    peligroso->cveMaterialPeligroso = QStringLiteral("1005");
    peligroso->embalaje = QStringLiteral("4H2");
    s.mercancias = {mercancia(41, "10101500", "Ganado bovino", "10", "1000.25"), peligroso};

    // Every quantity leaves from OR000001. The numeric idUbicacion and the text idDestino name the
    // same destination.
    auto cantidad = [](int idMercancia, int idUbicacion, const char *idDestino, const char *cantidad) {
        auto q = std::make_shared<TCantidadTransportaCP>();
        q->idMercancia = idMercancia;
        q->idUbicacion = idUbicacion;
        q->idOrigen = QStringLiteral("OR000001");
        q->idDestino = QString::fromLatin1(idDestino);
        q->cantidad = Amount(cantidad);
        return q;
    };
    // Good 41 (quantity 10) is split 6 to DE000002 and 4 to DE000003; good 42 sends all 5 to
    // DE000003.
    s.cantidadesTransporta = {cantidad(41, 52, "DE000002", "6"), cantidad(42, 53, "DE000003", "5"),
                              cantidad(41, 53, "DE000003", "4")};
    return s;
}

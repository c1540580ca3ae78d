#include "devices/UEscPos.h"

#include "core/Exception.h"
#include "devices/UPortaDispositivo.h"

#include <QHash>

namespace {

// A character's byte; without codificar only Latin-1 passes (the rest becomes "?").
char UEscPos_Byte(QChar c, bool codificar, TEscPosPaginaCodigo pagina)
{
    const char16_t u = c.unicode();
    if (!codificar && u >= 0x80) {
        return u <= 0xFF && u >= 0xA0 ? char(u) : '?';
    }
    return CodificarCaractere(c, pagina);
}

QByteArray UEscPos_B(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes) {
        b.append(char(v));
    }
    return b;
}

QString UEscPos_Entidades(const QString &texto)
{
    QString s = texto;
    s.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    s.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    s.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    return s;
}

QByteArray UEscPos_Tamanho16(qsizetype n)
{
    return UEscPos_B({int(n & 0xFF), int((n >> 8) & 0xFF)});
}

} // namespace

QString EscPosTexto(const QString &texto)
{
    QString s = texto;
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return s;
}

// Command sets --------------------------------------------------------------------------------

struct TEscPosTradutor::TComandos
{
    QByteArray inicializa;
    QByteArray pagina850, pagina1252;
    QByteArray negritoLiga, negritoDesliga;
    QByteArray italicoLiga, italicoDesliga;
    QByteArray sublinhadoLiga, sublinhadoDesliga;
    QByteArray expandidoLiga, expandidoDesliga;
    QByteArray condensadoLiga, condensadoDesliga;
    QByteArray fonteALiga, fonteADesliga;
    // The Epson-compatible printers have two fonts: condensed is font B, and <FA> font A wins.
    bool fonteUnica = false;
    QByteArray alinhar[3];
    QByteArray corteTotal, corteParcial;
    QByteArray logo;
    QByteArray gaveta1, gaveta2;
    QByteArray status;
    bool escPosBarras = true; // GS k barcodes and GS ( k 2-D codes; else the Daruma forms
};

const TEscPosTradutor::TComandos &TEscPosTradutor::Cmd() const
{
    static const TComandos texto{};
    static const TComandos epson = [] {
        TComandos c;
        c.inicializa = UEscPos_B({0x1B, 0x40});
        c.pagina850 = UEscPos_B({0x1B, 0x74, 2});
        c.pagina1252 = UEscPos_B({0x1B, 0x74, 16});
        c.negritoLiga = UEscPos_B({0x1B, 0x45, 1});
        c.negritoDesliga = UEscPos_B({0x1B, 0x45, 0});
        c.sublinhadoLiga = UEscPos_B({0x1B, 0x2D, 1});
        c.sublinhadoDesliga = UEscPos_B({0x1B, 0x2D, 0});
        c.expandidoLiga = UEscPos_B({0x1D, 0x21, 0x10});
        c.expandidoDesliga = UEscPos_B({0x1D, 0x21, 0x00});
        c.fonteUnica = true;
        c.condensadoLiga = UEscPos_B({0x1B, 0x4D, 1});
        c.condensadoDesliga = UEscPos_B({0x1B, 0x4D, 0});
        c.alinhar[0] = UEscPos_B({0x1B, 0x61, 0});
        c.alinhar[1] = UEscPos_B({0x1B, 0x61, 1});
        c.alinhar[2] = UEscPos_B({0x1B, 0x61, 2});
        c.corteTotal = UEscPos_B({0x1D, 0x56, 0});
        c.corteParcial = UEscPos_B({0x1D, 0x56, 1});
        c.logo = UEscPos_B({0x1C, 0x70, 1, 0});
        c.gaveta1 = UEscPos_B({0x1B, 0x70, 0, 25, 250});
        c.gaveta2 = UEscPos_B({0x1B, 0x70, 1, 25, 250});
        c.status = UEscPos_B({0x10, 0x04, 1});
        return c;
    }();
    static const TComandos bematech = [] {
        TComandos c;
        c.inicializa = UEscPos_B({0x1B, 0x40});
        c.negritoLiga = UEscPos_B({0x1B, 0x45});
        c.negritoDesliga = UEscPos_B({0x1B, 0x46});
        c.italicoLiga = UEscPos_B({0x1B, 0x34});
        c.italicoDesliga = UEscPos_B({0x1B, 0x35});
        c.sublinhadoLiga = UEscPos_B({0x1B, 0x2D, 1});
        c.sublinhadoDesliga = UEscPos_B({0x1B, 0x2D, 0});
        c.expandidoLiga = UEscPos_B({0x1B, 0x57, 1});
        c.expandidoDesliga = UEscPos_B({0x1B, 0x57, 0});
        c.condensadoLiga = UEscPos_B({0x0F});
        c.condensadoDesliga = UEscPos_B({0x12});
        c.fonteALiga = UEscPos_B({0x1B, 0x4D});
        c.fonteADesliga = UEscPos_B({0x1B, 0x50});
        c.alinhar[0] = UEscPos_B({0x1B, 0x61, 0});
        c.alinhar[1] = UEscPos_B({0x1B, 0x61, 1});
        c.alinhar[2] = UEscPos_B({0x1B, 0x61, 2});
        c.corteTotal = UEscPos_B({0x1B, 0x77});
        c.corteParcial = UEscPos_B({0x1B, 0x6D});
        c.logo = UEscPos_B({0x1C, 0x70, 1, 0});
        c.gaveta1 = UEscPos_B({0x1B, 0x76, 200});
        c.gaveta2 = c.gaveta1;
        c.status = UEscPos_B({0x05});
        return c;
    }();
    // The Daruma set shares most of the Bematech one; italic takes an argument there, alignment
    // is ESC j, the cut ESC m, the drawer ESC p, and barcodes have a form of their own.
    static const TComandos daruma = [] {
        TComandos c = bematech;
        c.italicoLiga = UEscPos_B({0x1B, 0x34, 1});
        c.italicoDesliga = UEscPos_B({0x1B, 0x34, 0});
        c.alinhar[0] = UEscPos_B({0x1B, 0x6A, 0});
        c.alinhar[1] = UEscPos_B({0x1B, 0x6A, 1});
        c.alinhar[2] = UEscPos_B({0x1B, 0x6A, 2});
        c.corteTotal = UEscPos_B({0x1B, 0x6D});
        c.corteParcial = c.corteTotal;
        c.gaveta1 = UEscPos_B({0x1B, 0x70});
        c.gaveta2 = c.gaveta1;
        c.escPosBarras = false;
        return c;
    }();
    switch (m_modelo) {
    case TEscPosModelo::ppEscPosEpson:
        return epson;
    case TEscPosModelo::ppEscBematech:
        return bematech;
    case TEscPosModelo::ppEscDaruma:
        return daruma;
    case TEscPosModelo::ppTexto:
        break;
    }
    return texto;
}

// Translator ----------------------------------------------------------------------------------

TEscPosTradutor::TEscPosTradutor(TEscPosModelo modelo, TEscPosPaginaCodigo pagina) : m_modelo(modelo), m_pagina(pagina)
{
}

void TEscPosTradutor::ZerarEstado()
{
    m_negrito = m_italico = m_sublinhado = m_expandido = m_condensado = m_fonteA = 0;
    m_aNegrito = m_aItalico = m_aSublinhado = m_aExpandido = m_aCondensado = m_aFonteA = false;
    m_blocos.clear();
    m_alinhamentoBase = m_alinhamentoAplicado = TAlinhar::Esquerda;
    m_barraAltura = 80;
    m_barraMostrar = true;
    m_linhaIniciada = m_linhaDeTexto = false;
    m_segmentoVazio = true;
}

QByteArray TEscPosTradutor::Inicializar()
{
    ZerarEstado();
    QByteArray b = Cmd().inicializa;
    b += m_pagina == TEscPosPaginaCodigo::pc1252 ? Cmd().pagina1252 : Cmd().pagina850;
    return b;
}

QByteArray TEscPosTradutor::Corte(bool parcial) const
{
    return parcial ? Cmd().corteParcial : Cmd().corteTotal;
}

QByteArray TEscPosTradutor::Gaveta(int gaveta) const
{
    return gaveta == 2 ? Cmd().gaveta2 : Cmd().gaveta1;
}

QByteArray TEscPosTradutor::PedidoStatus() const
{
    return Cmd().status;
}

bool TEscPosTradutor::RespostaStatusValida(const QByteArray &resposta) const
{
    if (resposta.isEmpty()) {
        return false;
    }
    // The Epson status byte has bits 1 and 4 set and bits 0 and 7 clear.
    if (m_modelo == TEscPosModelo::ppEscPosEpson) {
        return (quint8(resposta.at(0)) & 0x93) == 0x12;
    }
    return true;
}

TEscPosTradutor::TAlinhar TEscPosTradutor::AlinhamentoDesejado() const
{
    return m_blocos.isEmpty() ? m_alinhamentoBase : m_blocos.last();
}

void TEscPosTradutor::AplicarAlinhamento(QByteArray &saida)
{
    const TAlinhar desejado = AlinhamentoDesejado();
    if (desejado != m_alinhamentoAplicado) {
        saida += Cmd().alinhar[int(desejado)];
        m_alinhamentoAplicado = desejado;
    }
}

void TEscPosTradutor::AplicarEstilos(QByteArray &saida)
{
    const TComandos &c = Cmd();
    const auto aplicar = [&saida](bool desejado, bool &aplicado, const QByteArray &liga, const QByteArray &desliga) {
        if (desejado != aplicado) {
            saida += desejado ? liga : desliga;
            aplicado = desejado;
        }
    };
    aplicar(m_expandido > 0, m_aExpandido, c.expandidoLiga, c.expandidoDesliga);
    aplicar(m_negrito > 0, m_aNegrito, c.negritoLiga, c.negritoDesliga);
    aplicar(m_italico > 0, m_aItalico, c.italicoLiga, c.italicoDesliga);
    aplicar(m_sublinhado > 0, m_aSublinhado, c.sublinhadoLiga, c.sublinhadoDesliga);
    if (c.fonteUnica) {
        // One font command: font B when condensed, unless font A is asked for.
        aplicar(m_condensado > 0 && m_fonteA == 0, m_aCondensado, c.condensadoLiga, c.condensadoDesliga);
    } else {
        aplicar(m_condensado > 0, m_aCondensado, c.condensadoLiga, c.condensadoDesliga);
        aplicar(m_fonteA > 0, m_aFonteA, c.fonteALiga, c.fonteADesliga);
    }
}

void TEscPosTradutor::QuebrarSeIniciada(QByteArray &saida)
{
    if (m_linhaIniciada) {
        saida += '\n';
        m_linhaIniciada = false;
    }
}

void TEscPosTradutor::Texto(QByteArray &saida, QChar c, bool codificar)
{
    m_segmentoVazio = false;
    if (!m_linhaIniciada) {
        AplicarAlinhamento(saida);
        m_linhaIniciada = true;
    }
    m_linhaDeTexto = true;
    saida += UEscPos_Byte(c, codificar, m_pagina);
}

void TEscPosTradutor::FimDeLinha(QByteArray &saida, bool ultimo)
{
    if (m_linhaDeTexto || (!ultimo && m_segmentoVazio)) {
        saida += '\n';
    }
    m_linhaIniciada = m_linhaDeTexto = false;
    m_segmentoVazio = true;
}

void TEscPosTradutor::CodigoDeBarras(QByteArray &saida, const QString &tipo, const QString &codigo, bool codificar)
{
    if (codigo.isEmpty()) {
        return;
    }
    QuebrarSeIniciada(saida);
    AplicarAlinhamento(saida);
    QByteArray dados;
    for (const QChar c : codigo) {
        dados += UEscPos_Byte(c, codificar, m_pagina);
    }
    const TComandos &c = Cmd();
    bool feito = false;
    if (m_modelo == TEscPosModelo::ppTexto) {
        feito = false;
    } else if (tipo == QLatin1String("qrcode")) {
        if (c.escPosBarras) {
            saida += UEscPos_B({0x1D, 0x28, 0x6B, 4, 0, 0x31, 0x41, 0x32, 0});
            saida += UEscPos_B({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x43, 4});
            saida += UEscPos_B({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x45, 0x31});
            saida += UEscPos_B({0x1D, 0x28, 0x6B}) + UEscPos_Tamanho16(dados.size() + 3) +
                     UEscPos_B({0x31, 0x50, 0x30}) + dados;
            saida += UEscPos_B({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x51, 0x30});
        } else {
            saida += UEscPos_B({0x1B, 0x81}) + UEscPos_Tamanho16(dados.size() + 2) + UEscPos_B({4, 'M'}) + dados;
        }
        feito = true;
    } else if (tipo == QLatin1String("pdf")) {
        if (c.escPosBarras) {
            saida += UEscPos_B({0x1D, 0x28, 0x6B}) + UEscPos_Tamanho16(dados.size() + 3) +
                     UEscPos_B({0x30, 0x50, 0x30}) + dados;
            saida += UEscPos_B({0x1D, 0x28, 0x6B, 3, 0, 0x30, 0x51, 0x30});
            feito = true;
        }
    } else if (c.escPosBarras) {
        static const QHash<QString, int> tipos = {{QStringLiteral("upca"), 65},   {QStringLiteral("ean13"), 67},
                                                  {QStringLiteral("ean8"), 68},   {QStringLiteral("code39"), 69},
                                                  {QStringLiteral("inter"), 70},  {QStringLiteral("codabar"), 71},
                                                  {QStringLiteral("code93"), 72}, {QStringLiteral("code128"), 73}};
        const auto it = tipos.constFind(tipo);
        if (it != tipos.constEnd()) {
            // Code 128 needs its code set; set B (all printable characters) unless the code names one.
            if (it.value() == 73 && !dados.startsWith('{')) {
                dados.prepend("{B");
            }
            if (dados.size() <= 255) {
                saida += UEscPos_B({0x1D, 0x68, m_barraAltura});
                saida += UEscPos_B({0x1D, 0x48, m_barraMostrar ? 2 : 0});
                saida += UEscPos_B({0x1D, 0x77, 2});
                saida += UEscPos_B({0x1D, 0x6B, it.value(), int(dados.size())}) + dados;
                feito = true;
            }
        }
    } else {
        static const QHash<QString, int> tipos = {
            {QStringLiteral("ean13"), 1},  {QStringLiteral("ean8"), 2},    {QStringLiteral("std"), 3},
            {QStringLiteral("inter"), 4},  {QStringLiteral("code128"), 5}, {QStringLiteral("code39"), 6},
            {QStringLiteral("code93"), 7}, {QStringLiteral("upca"), 8},    {QStringLiteral("codabar"), 9},
            {QStringLiteral("msi"), 10},   {QStringLiteral("code11"), 11}};
        const auto it = tipos.constFind(tipo);
        if (it != tipos.constEnd()) {
            saida += UEscPos_B({0x1B, 0x62, it.value(), 2, m_barraAltura, m_barraMostrar ? 1 : 0}) + dados;
            saida += '\0';
            feito = true;
        }
    }
    if (!feito) {
        // A kind the printer cannot draw: the code is printed as text, so that it is not lost.
        saida += dados;
        saida += '\n';
    }
    m_linhaDeTexto = false;
    m_segmentoVazio = false;
}

// Reads the tag starting at texto[i] ('<'); on a tag it knows, acts, moves i to its last character
// and returns true; otherwise returns false and the '<' prints as text.
bool TEscPosTradutor::Tag(QByteArray &saida, const QString &texto, qsizetype &i, bool codificar)
{
    const qsizetype fim = texto.indexOf(QLatin1Char('>'), i + 1);
    if (fim < 0) {
        return false;
    }
    const QString nome = texto.mid(i + 1, fim - i - 1).toLower();
    const auto estilo = [&](int &nivel, bool abre) {
        nivel = abre ? nivel + 1 : qMax(0, nivel - 1);
        AplicarEstilos(saida);
    };
    static const QHash<QString, int> alinhamentos = {
        {QStringLiteral("ae"), 0}, {QStringLiteral("ce"), 1}, {QStringLiteral("ad"), 2}};
    static const QStringList conteudos = {
        QStringLiteral("ean13"),   QStringLiteral("ean8"),          QStringLiteral("upca"),
        QStringLiteral("code93"),  QStringLiteral("code39"),        QStringLiteral("codabar"),
        QStringLiteral("msi"),     QStringLiteral("code11"),        QStringLiteral("pdf"),
        QStringLiteral("code128"), QStringLiteral("inter"),         QStringLiteral("std"),
        QStringLiteral("qrcode"),  QStringLiteral("barra_mostrar"), QStringLiteral("barra_altura")};

    if (const auto a = alinhamentos.constFind(nome); a != alinhamentos.constEnd()) {
        // A block starts a line of its own.
        QuebrarSeIniciada(saida);
        m_blocos.append(TAlinhar(a.value()));
        m_linhaDeTexto = true;
        m_segmentoVazio = false;
    } else if (nome.startsWith(QLatin1Char('/')) && alinhamentos.contains(nome.mid(1))) {
        const TAlinhar alinhar = TAlinhar(alinhamentos.value(nome.mid(1)));
        if (!m_blocos.isEmpty() && m_blocos.last() == alinhar) {
            m_blocos.removeLast();
        } else {
            m_alinhamentoBase = alinhar;
        }
        m_segmentoVazio = false;
    } else if (nome == QLatin1String("n") || nome == QLatin1String("/n")) {
        estilo(m_negrito, nome.size() == 1);
    } else if (nome == QLatin1String("i") || nome == QLatin1String("/i")) {
        estilo(m_italico, nome.size() == 1);
    } else if (nome == QLatin1String("s") || nome == QLatin1String("/s")) {
        estilo(m_sublinhado, nome.size() == 1);
    } else if (nome == QLatin1String("c") || nome == QLatin1String("/c")) {
        estilo(m_condensado, nome.size() == 1);
    } else if (nome == QLatin1String("e") || nome == QLatin1String("/e")) {
        estilo(m_expandido, nome.size() == 1);
    } else if (nome == QLatin1String("fa") || nome == QLatin1String("/fa")) {
        estilo(m_fonteA, nome.size() == 2);
    } else if (nome == QLatin1String("/corte_total")) {
        QuebrarSeIniciada(saida);
        saida += Cmd().corteTotal;
        m_linhaDeTexto = false;
        m_segmentoVazio = false;
    } else if (nome == QLatin1String("/logo")) {
        QuebrarSeIniciada(saida);
        AplicarAlinhamento(saida);
        saida += Cmd().logo;
        m_linhaDeTexto = false;
        m_segmentoVazio = false;
    } else if (conteudos.contains(nome)) {
        const QString fecho = QStringLiteral("</") + nome + QLatin1Char('>');
        const qsizetype fimConteudo = texto.indexOf(fecho, fim + 1, Qt::CaseInsensitive);
        if (fimConteudo < 0) {
            return false;
        }
        const QString conteudo = UEscPos_Entidades(texto.mid(fim + 1, fimConteudo - fim - 1));
        if (conteudo.contains(QLatin1Char('\n'))) {
            return false;
        }
        if (nome == QLatin1String("barra_mostrar")) {
            m_barraMostrar = conteudo.trimmed() != QLatin1String("0");
        } else if (nome == QLatin1String("barra_altura")) {
            bool ok = false;
            const int altura = conteudo.trimmed().toInt(&ok);
            if (ok) {
                m_barraAltura = qBound(1, altura, 255);
            }
        } else {
            CodigoDeBarras(saida, nome, conteudo, codificar);
        }
        m_segmentoVazio = false;
        i = fimConteudo + fecho.size() - 1;
        return true;
    } else {
        return false;
    }
    m_segmentoVazio = false;
    i = fim;
    return true;
}

QByteArray TEscPosTradutor::Traduzir(const QString &texto, bool decodificarTags, bool codificarPagina)
{
    QByteArray saida;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\r')) {
            continue;
        }
        if (c == QLatin1Char('\n')) {
            FimDeLinha(saida, false);
            continue;
        }
        if (decodificarTags && c == QLatin1Char('<') && Tag(saida, texto, i, codificarPagina)) {
            continue;
        }
        if (decodificarTags && c == QLatin1Char('&')) {
            static const std::pair<QLatin1String, QChar> entidades[] = {{QLatin1String("&lt;"), QLatin1Char('<')},
                                                                        {QLatin1String("&gt;"), QLatin1Char('>')},
                                                                        {QLatin1String("&amp;"), QLatin1Char('&')}};
            bool achou = false;
            for (const auto &[nome, valor] : entidades) {
                if (QStringView(texto).mid(i).startsWith(nome, Qt::CaseInsensitive)) {
                    Texto(saida, valor, codificarPagina);
                    i += nome.size() - 1;
                    achou = true;
                    break;
                }
            }
            if (achou) {
                continue;
            }
        }
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            ++i;
            Texto(saida, QLatin1Char('?'), codificarPagina);
            continue;
        }
        Texto(saida, c, codificarPagina);
    }
    if (!m_segmentoVazio) {
        FimDeLinha(saida, true);
    }
    return saida;
}

// Printer component ---------------------------------------------------------------------------

TEscPosImpressora::TEscPosImpressora() = default;

TEscPosImpressora::~TEscPosImpressora()
{
    Desativar();
}

bool TEscPosImpressora::Ativo() const
{
    return m_porta && m_porta->Aberta();
}

void TEscPosImpressora::Ativar()
{
    if (Ativo()) {
        return;
    }
    std::unique_ptr<TPortaDispositivo> porta = CriarPortaDispositivo(Porta, ParamsString);
    porta->Abrir();
    auto tradutor = std::make_unique<TEscPosTradutor>(Modelo, PaginaDeCodigo);
    const QByteArray pedido = tradutor->PedidoStatus();
    if (VerificarImpressora && !pedido.isEmpty()) {
        porta->LimparEntrada();
        porta->Escrever(pedido);
        const QByteArray resposta = porta->Ler(16, TempoResposta);
        if (resposta.isEmpty()) {
            throw Exception(QStringLiteral("A impressora não respondeu na porta %1.").arg(porta->Descricao()));
        }
        if (!tradutor->RespostaStatusValida(resposta)) {
            throw Exception(QStringLiteral("Resposta inválida da impressora na porta %1.").arg(porta->Descricao()));
        }
    }
    porta->Escrever(tradutor->Inicializar());
    m_porta = std::move(porta);
    m_tradutor = std::move(tradutor);
}

void TEscPosImpressora::Desativar()
{
    if (m_porta) {
        m_porta->Fechar();
        m_porta.reset();
    }
    m_tradutor.reset();
}

void TEscPosImpressora::Enviar(const QByteArray &dados)
{
    if (!Ativo()) {
        throw Exception(QStringLiteral("A impressora não está ativa."));
    }
    if (!dados.isEmpty()) {
        m_porta->Escrever(dados);
    }
}

void TEscPosImpressora::Imprimir(const QString &texto, bool pulaLinha, bool decodificarTags, bool codificarPagina,
                                 int copias)
{
    if (!Ativo()) {
        throw Exception(QStringLiteral("A impressora não está ativa."));
    }
    for (int i = 0; i < qMax(1, copias); ++i) {
        QByteArray dados = m_tradutor->Traduzir(texto, decodificarTags, codificarPagina);
        if (pulaLinha) {
            dados += '\n';
        }
        Enviar(dados);
    }
}

void TEscPosImpressora::ImprimirLinha(const QString &linha)
{
    if (!Ativo()) {
        throw Exception(QStringLiteral("A impressora não está ativa."));
    }
    Enviar(m_tradutor->Traduzir(linha + QLatin1Char('\n')));
}

void TEscPosImpressora::CortarPapel(bool parcial)
{
    if (!Ativo()) {
        throw Exception(QStringLiteral("A impressora não está ativa."));
    }
    Enviar(m_tradutor->Corte(parcial));
}

void TEscPosImpressora::AbrirGaveta(int gaveta)
{
    if (!Ativo()) {
        throw Exception(QStringLiteral("A impressora não está ativa."));
    }
    Enviar(m_tradutor->Gaveta(gaveta));
}

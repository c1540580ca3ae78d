#include "devices/UPosPrinter.h"

#include "core/Exception.h"
#include "core/UConfig.h"

#include <QThread>

namespace {

QString UPosPrinter_PortaConfigurada()
{
    return TConfigIni::GetInstance()->MiniImpressora()->Porta();
}

// The tags of each barcode kind, in the order of TCodigoBarras; the QR code has none here.
QString UPosPrinter_TagBarras(TCodigoBarras tipo)
{
    switch (tipo) {
    case TCodigoBarras::ean13:
        return QStringLiteral("ean13");
    case TCodigoBarras::ean8:
        return QStringLiteral("ean8");
    case TCodigoBarras::upc_a:
        return QStringLiteral("upca");
    case TCodigoBarras::code93:
        return QStringLiteral("code93");
    case TCodigoBarras::code39:
        return QStringLiteral("code39");
    case TCodigoBarras::codabar:
        return QStringLiteral("codabar");
    case TCodigoBarras::msi:
        return QStringLiteral("msi");
    case TCodigoBarras::code11:
        return QStringLiteral("code11");
    case TCodigoBarras::pdf:
        return QStringLiteral("pdf");
    case TCodigoBarras::code128:
        return QStringLiteral("code128");
    case TCodigoBarras::i2of5:
        return QStringLiteral("inter");
    case TCodigoBarras::s2of5:
        return QStringLiteral("std");
    case TCodigoBarras::qrCode:
        break;
    }
    return QString();
}

} // namespace

TPosPrinter::TPosPrinter() : TPosPrinter(UPosPrinter_PortaConfigurada()) {}

TPosPrinter::TPosPrinter(const QString &Porta) : m_componente(std::make_unique<TEscPosImpressora>())
{
    m_componente->Porta = Porta;
    m_componente->VerificarImpressora = true;
    ACBrPosPrinter = m_componente.get();
}

TPosPrinter::~TPosPrinter()
{
    LimparBuf();
    ACBrPosPrinter = nullptr;
    if (m_componente) {
        m_componente->Desativar();
    }
}

void TPosPrinter::TrocarComponente(std::unique_ptr<TEscPosImpressora> componente)
{
    if (componente && m_componente) {
        componente->Porta = m_componente->Porta;
        componente->VerificarImpressora = m_componente->VerificarImpressora;
    }
    m_componente = std::move(componente);
    ACBrPosPrinter = m_componente.get();
}

void TPosPrinter::Preparar(TEscPosModelo modelo, int tempo, bool pular, const QString &parametros,
                           TEscPosPaginaCodigo pagina)
{
    m_componente->Modelo = modelo;
    TimeSleep = tempo;
    PularLinha = pular;
    m_componente->ParamsString = parametros;
    m_componente->PaginaDeCodigo = pagina;
    m_componente->Ativar();
}

QString TPosPrinter::BaudConfigurado()
{
    return QStringLiteral("BAUD=%1").arg(TConfigIni::GetInstance()->MiniImpressora()->BaudRate());
}

void TPosPrinter::TratarRetorno(short) {}

bool TPosPrinter::Imprimir(bool LimparBuffer)
{
    if (lTexto.isEmpty()) {
        return false;
    }
    EnviarTrabalho(LimparBuffer, [this] {
        QStringList linhas = lTexto;
        if (PularLinha) {
            for (int i = 0; i < 5; ++i) {
                linhas << QStringLiteral(" ");
            }
        }
        if (fLinhaALinha) {
            for (const QString &linha : std::as_const(linhas)) {
                m_componente->ImprimirLinha(linha);
            }
        } else {
            // A pause before each full group; a last group of the remaining lines goes at once.
            const QList<QStringList> grupos = Grupos(linhas);
            const bool resto = (linhas.size() - 1) % 15 != 0;
            for (qsizetype k = 0; k < grupos.size(); ++k) {
                if (TimeSleep > 0 && !(resto && k == grupos.size() - 1)) {
                    QThread::msleep(static_cast<unsigned long>(TimeSleep));
                }
                m_componente->Imprimir(grupos.at(k).join(QLatin1Char('\n')), false, true, true, 1);
            }
        }
        m_componente->CortarPapel(false);
    });
    return true;
}

void TPosPrinter::CarregarImagem(const QString &) {}

void TPosPrinter::AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte)
{
    QString s = EscPosTexto(Texto);
    if (!Fonte) {
        lTexto << Envolver(QStringLiteral("ae"), s);
        return;
    }
    switch (Fonte->Alinhamento) {
    case TAlinhamento::AEsquerda:
        s = Envolver(QStringLiteral("ae"), s);
        break;
    case TAlinhamento::Centralizado:
        s = Envolver(QStringLiteral("ce"), s);
        break;
    case TAlinhamento::ADireita:
        s = Envolver(QStringLiteral("ad"), s);
        break;
    }
    if (Fonte->Negrito) {
        s = Envolver(QStringLiteral("n"), s);
    }
    if (Fonte->Italico) {
        s = Envolver(QStringLiteral("i"), s);
    }
    if (Fonte->Sublinhado) {
        s = Envolver(QStringLiteral("s"), s);
    }
    if (Fonte->Densidade == TDensidade::Condensado) {
        s = Envolver(QStringLiteral("c"), s);
    } else if (Fonte->Densidade == TDensidade::Expandido) {
        s = Envolver(QStringLiteral("e"), s);
    }
    if (Fonte->FonteElite) {
        s = Envolver(QStringLiteral("FA"), s);
    }
    lTexto << s;
}

void TPosPrinter::AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo)
{
    if (!CodigoBarras.isEmpty()) {
        lTexto << QStringLiteral("<barra_mostrar>1</barra_mostrar><barra_altura>80</barra_altura>");
    }
    const QString tag = UPosPrinter_TagBarras(Tipo);
    if (!tag.isEmpty()) {
        lTexto << Envolver(QStringLiteral("n"), Envolver(tag, EscPosTexto(CodigoBarras)));
    }
}

void TPosPrinter::AddCorte()
{
    lTexto << QStringLiteral("</corte_total>");
}

void TPosPrinter::AddImagem()
{
    lTexto << QStringLiteral("</ce></logo></ae>");
}

void TPosPrinter::LimparBuf()
{
    lTexto.clear();
}

void TPosPrinter::AbrirGaveta()
{
    try {
        m_componente->AbrirGaveta(1);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("PosPrinter: Erro em AbrirGaveta\r") + e.message());
    }
}

// Presets ---------------------------------------------------------------------------------------

TBematechPos::TBematechPos()
{
    Preparar(TEscPosModelo::ppEscBematech, 50, false, BaudConfigurado());
}

TBematechPos::TBematechPos(const QString &Porta) : TPosPrinter(Porta)
{
    Preparar(TEscPosModelo::ppEscBematech, 50, false, BaudConfigurado());
}

TEpsonPos::TEpsonPos()
{
    Preparar(TEscPosModelo::ppEscPosEpson, 150, true, QStringLiteral("BAUD=38400 HANDSHAKE=DTR/DSR"));
}

TEpsonPos::TEpsonPos(const QString &Porta) : TPosPrinter(Porta)
{
    Preparar(TEscPosModelo::ppEscPosEpson, 150, true, QStringLiteral("BAUD=38400 HANDSHAKE=DTR/DSR"));
}

TDarumaPos::TDarumaPos()
{
    Preparar(TEscPosModelo::ppEscDaruma, 0, true, BaudConfigurado(), TEscPosPaginaCodigo::pc1252);
}

TDarumaPos::TDarumaPos(const QString &Porta) : TPosPrinter(Porta)
{
    Preparar(TEscPosModelo::ppEscDaruma, 0, true, BaudConfigurado(), TEscPosPaginaCodigo::pc1252);
}

TElginPos::TElginPos()
{
    Preparar(TEscPosModelo::ppEscPosEpson, 150, true, QStringLiteral("BAUD=38400 HANDSHAKE=DTR/DSR"));
}

TElginPos::TElginPos(const QString &Porta) : TPosPrinter(Porta)
{
    Preparar(TEscPosModelo::ppEscPosEpson, 150, true, QStringLiteral("BAUD=38400 HANDSHAKE=DTR/DSR"));
}

TTancaPos::TTancaPos()
{
    Preparar(TEscPosModelo::ppEscPosEpson, 150, true, QStringLiteral("BAUD=115200 HANDSHAKE=DTR/DSR"));
}

TTancaPos::TTancaPos(const QString &Porta) : TPosPrinter(Porta)
{
    Preparar(TEscPosModelo::ppEscPosEpson, 150, true, QStringLiteral("BAUD=115200 HANDSHAKE=DTR/DSR"));
}

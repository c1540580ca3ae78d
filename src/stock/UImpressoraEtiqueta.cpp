#include "stock/UImpressoraEtiqueta.h"

#include "core/CodeHelpers.h"
#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/UDestinoImpressao.h"
#include "devices/UPortaDispositivo.h"

#include <cmath>

namespace {

// A network label printer: "tcp:host:porta" as the receipt printer takes it, or "host:porta"
// (a queue name never holds a colon, a device path starts with "/").
bool UImpressoraEtiqueta_DeRede(const QString &porta, QString *host, quint16 *numero)
{
    const QString p = porta.trimmed();
    if (!p.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive) &&
        (p.startsWith(QLatin1Char('/')) || !p.contains(QLatin1Char(':')))) {
        return false;
    }
    return EnderecoDeRede(p, host, numero);
}

// The job as one raw stream to the printer's port (9100 unless given), the way such printers
// take it; the connection is closed at the end, which ends the job on the printer's side.
void UImpressoraEtiqueta_EnviarRede(const QString &host, quint16 numero, const QByteArray &trabalho)
{
    TPortaRede rede(host, numero);
    try {
        rede.Abrir();
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Não foi possível conectar à impressora de etiquetas em %1. Verifique se ela "
                                       "está ligada e na rede: nenhuma etiqueta foi impressa.")
                            .arg(rede.Descricao()));
    }
    try {
        rede.Escrever(trabalho);
    } catch (const Exception &) {
        throw Exception(QStringLiteral("A impressora de etiquetas em %1 não recebeu as etiquetas inteiras. Confira o "
                                       "que saiu antes de imprimir de novo.")
                            .arg(rede.Descricao()));
    }
    rede.Fechar();
}

} // namespace

int TEtqConfig::PontosPorPolegada() const
{
    switch (DPI) {
    case dpi300:
        return 300;
    case dpi600:
        return 600;
    case dpi203:
        break;
    }
    return 203;
}

int TEtqConfig::EmPontos(double valor) const
{
    if (Unidade == etqDots) {
        return int(std::lround(valor));
    }
    return int(std::lround(valor * PontosPorPolegada() / 25.4));
}

int TEtqConfig::EmDecimosMm(double valor) const
{
    if (Unidade == etqDots) {
        return int(std::lround(valor * 254.0 / PontosPorPolegada()));
    }
    return int(std::lround(valor * 10.0));
}

QString EtqSemControles(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            continue;
        }
        r += c;
    }
    return r;
}

QByteArray EtqCodificar(const QString &texto)
{
    QString t = texto;
    t.replace(QChar(0xA0), QLatin1Char(' '));
    return CodificarPagina(t, TPaginaCodigo::pc850);
}

bool EtqEAN13Valido(const QString &codigo)
{
    if (codigo.size() != 12 && codigo.size() != 13) {
        return false;
    }
    for (const QChar c : codigo) {
        if (c.unicode() < '0' || c.unicode() > '9') {
            return false;
        }
    }
    return codigo.size() == 12 || EAN13CheckDigit(codigo.left(12)) == codigo.right(1);
}

TImpressoraEtiqueta::TImpressoraEtiqueta() = default;

TImpressoraEtiqueta::~TImpressoraEtiqueta() = default;

void TImpressoraEtiqueta::SetModelo(TEtqModelo modelo)
{
    m_cfg.Modelo = modelo;
    switch (modelo) {
    case etqPpla:
        m_linguagem = CriarLinguagemPpla();
        break;
    case etqPplb:
        m_linguagem = CriarLinguagemPplb();
        break;
    case etqZPLII:
        m_linguagem = CriarLinguagemZplII();
        break;
    case etqEpl2:
        m_linguagem = CriarLinguagemEpl2();
        break;
    default:
        m_linguagem.reset();
        break;
    }
}

void TImpressoraEtiqueta::SetLinguagem(std::unique_ptr<TEtqLinguagem> linguagem)
{
    m_linguagem = std::move(linguagem);
}

void TImpressoraEtiqueta::Ativar()
{
    if (m_ativo) {
        return;
    }
    if (!m_linguagem) {
        throw Exception(QStringLiteral("TImpressoraEtiqueta.Ativar: \rModelo de impressora de etiquetas não "
                                       "suportado."));
    }
    if (Porta.trimmed().isEmpty()) {
        throw Exception(
            QStringLiteral("TImpressoraEtiqueta.Ativar: \rPorta da impressora de etiquetas não informada."));
    }
    m_elementos.clear();
    m_trabalho = m_linguagem->Inicio(m_cfg);
    m_ativo = true;
}

void TImpressoraEtiqueta::Desativar()
{
    if (!m_ativo) {
        return;
    }
    m_trabalho += m_linguagem->Fim(m_cfg);
    const QByteArray trabalho = m_trabalho;
    m_trabalho.clear();
    m_elementos.clear();
    m_ativo = false;
    QString host;
    quint16 numero = 0;
    if (EnviarTrabalho) {
        EnviarTrabalho(Porta, trabalho);
    } else if (UImpressoraEtiqueta_DeRede(Porta, &host, &numero)) {
        UImpressoraEtiqueta_EnviarRede(host, numero, trabalho);
    } else {
        TDestinoImpressao::EnviarPara(Porta, trabalho);
    }
}

void TImpressoraEtiqueta::Abortar()
{
    m_trabalho.clear();
    m_elementos.clear();
    m_ativo = false;
}

void TImpressoraEtiqueta::ImprimirTexto(TEtqOrientacao orientacao, int fonte, int multH, int multV, double vertical,
                                        double horizontal, const QString &texto, int subFonte, bool reverso)
{
    TEtqElemento e;
    e.Tipo = TEtqElemento::Texto;
    e.Orientacao = orientacao;
    e.Fonte = fonte;
    e.MultH = multH;
    e.MultV = multV;
    e.Vertical = vertical;
    e.Horizontal = horizontal;
    e.Conteudo = texto;
    e.SubFonte = subFonte;
    e.Reverso = reverso;
    m_elementos << e;
}

void TImpressoraEtiqueta::ImprimirBarras(TEtqOrientacao orientacao, TEtqBarra tipo, int barraLarga, int barraFina,
                                         double vertical, double horizontal, const QString &texto, double alturaBarras,
                                         TEtqBarraExibeCodigo exibeCodigo)
{
    if (tipo == barEAN13 && !EtqEAN13Valido(texto)) {
        throw Exception(QStringLiteral("TImpressoraEtiqueta.ImprimirBarras: \r\"%1\" não é um código EAN-13 válido.")
                            .arg(EtqSemControles(texto)));
    }
    TEtqElemento e;
    e.Tipo = TEtqElemento::Barras;
    e.Orientacao = orientacao;
    e.Barra = tipo;
    e.BarraLarga = barraLarga;
    e.BarraFina = barraFina;
    e.Vertical = vertical;
    e.Horizontal = horizontal;
    e.Conteudo = texto;
    e.AlturaBarras = alturaBarras;
    e.ExibeCodigo = exibeCodigo;
    m_elementos << e;
}

void TImpressoraEtiqueta::ImprimirBarras(TEtqOrientacao orientacao, const QString &tipo, const QString &barraLarga,
                                         const QString &barraFina, double vertical, double horizontal,
                                         const QString &texto, double alturaBarras, TEtqBarraExibeCodigo exibeCodigo)
{
    // The printers' own codes this layer knows, with the type each stands for.
    if (tipo != QLatin1String("E30")) {
        throw Exception(QStringLiteral("TImpressoraEtiqueta.ImprimirBarras: \rTipo de código de barras \"%1\" não "
                                       "suportado.")
                            .arg(EtqSemControles(tipo)));
    }
    bool okLarga = false;
    bool okFina = false;
    const int larga = barraLarga.trimmed().toInt(&okLarga);
    const int fina = barraFina.trimmed().toInt(&okFina);
    if (!okLarga || !okFina || larga < 1 || fina < 1) {
        throw Exception(QStringLiteral("TImpressoraEtiqueta.ImprimirBarras: \rLargura de barras inválida."));
    }
    ImprimirBarras(orientacao, barEAN13, larga, fina, vertical, horizontal, texto, alturaBarras, exibeCodigo);
    m_elementos.last().TipoBarras = tipo;
}

void TImpressoraEtiqueta::Imprimir(int copias, int avanco)
{
    if (!m_ativo) {
        throw Exception(QStringLiteral("TImpressoraEtiqueta.Imprimir: \rA impressora de etiquetas não está ativa."));
    }
    m_trabalho += m_linguagem->Etiqueta(m_cfg, m_elementos, copias, avanco);
    m_elementos.clear();
}

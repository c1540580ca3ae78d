#include "stock/UImpressoraEtiqueta.h"

#include "core/CodeHelpers.h"
#include "core/Exception.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The job written to a character device (a printer's device file, a serial port): nothing
// else is accepted as a port, so a setting can never name a file to overwrite.
void UImpressoraEtiqueta_Dispositivo(const QString &porta, const QByteArray &trabalho)
{
    const QByteArray caminho = porta.toLocal8Bit();
    struct stat st
    {
    };
    if (stat(caminho.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        throw Exception(
            QStringLiteral("TImpressoraEtiqueta: \rA porta \"%1\" não é um dispositivo de impressora.").arg(porta));
    }
    const int fd = ::open(caminho.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw Exception(QStringLiteral("TImpressoraEtiqueta: \rNão foi possível abrir a porta \"%1\": %2")
                            .arg(porta, QString::fromLocal8Bit(std::strerror(errno))));
    }
    qsizetype feito = 0;
    while (feito < trabalho.size()) {
        const ssize_t n = ::write(fd, trabalho.constData() + feito, size_t(trabalho.size() - feito));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const QString erro = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            throw Exception(
                QStringLiteral("TImpressoraEtiqueta: \rFalha ao enviar à porta \"%1\": %2").arg(porta, erro));
        }
        feito += n;
    }
    ::close(fd);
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
    QByteArray r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        r += u == 0xA0 ? ' ' : (u < 0x100 ? char(u) : '?');
    }
    return r;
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
    if (EnviarTrabalho) {
        EnviarTrabalho(Porta, trabalho);
    } else {
        UImpressoraEtiqueta_Dispositivo(Porta, trabalho);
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

void TImpressoraEtiqueta::Imprimir(int copias, int avanco)
{
    if (!m_ativo) {
        throw Exception(QStringLiteral("TImpressoraEtiqueta.Imprimir: \rA impressora de etiquetas não está ativa."));
    }
    m_trabalho += m_linguagem->Etiqueta(m_cfg, m_elementos, copias, avanco);
    m_elementos.clear();
}

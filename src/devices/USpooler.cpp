#include "devices/USpooler.h"

#include "core/Exception.h"
#include "core/UConfig.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <iterator>

namespace {

// The text entries: "<Texto>" + "<N,N,N,N,2,E>" (bold, italic, underline, elite font, density
// 1 condensed / 2 normal / 3 expanded, alignment E left / C centre / D right) + the text.
const QString &USpooler_MarcaTexto()
{
    static const QString marca = QStringLiteral("<Texto>");
    return marca;
}

constexpr int USpooler_Prefixo = 20;

// Half of n, halves to the even neighbour.
int USpooler_MetadePar(int n)
{
    const int metade = n / 2;
    if (n % 2 == 0) {
        return metade;
    }
    return metade % 2 == 0 ? metade : metade + 1;
}

} // namespace

TSpooler::TSpooler() : TSpooler(TConfigIni::GetInstance()->MiniImpressora()->Impressora()) {}

TSpooler::TSpooler(const QString &impressora)
{
    Fonte = QFont(QStringLiteral("DejaVu Sans Mono"), 8);
    // The installed printers are read again here, so that a printer added since the last job counts.
    const int indice = IndiceImpressora(impressora);
    const QPrinterInfo info = indice >= 0 ? QPrinterInfo::printerInfo(impressora) : QPrinterInfo::defaultPrinter();
    m_printer = info.isNull() ? std::make_unique<QPrinter>() : std::make_unique<QPrinter>(info);
    fSpooler = true;
}

TSpooler::~TSpooler()
{
    LimparBuf();
}

int TSpooler::IndiceImpressora(const QString &nome)
{
    return int(QPrinterInfo::availablePrinterNames().indexOf(nome));
}

void TSpooler::TratarRetorno(short) {}

TSpooler::TLinhaSpooler TSpooler::ComporLinha(const QString &entrada)
{
    TLinhaSpooler linha;
    const QString estilo = entrada.mid(USpooler_MarcaTexto().size(), 13);
    const auto flag = [&estilo](int posicao) { return estilo.size() >= posicao && estilo.at(posicao - 1) == 'S'; };
    const QChar densidade = estilo.size() >= 10 ? estilo.at(9) : QLatin1Char('2');
    const QChar alinhamento = estilo.size() >= 12 ? estilo.at(11) : QLatin1Char('E');
    linha.Negrito = flag(2);
    linha.Italico = flag(4);
    linha.Sublinhado = flag(6);
    if (densidade == QLatin1Char('1')) {
        linha.Pontos = 7;
        linha.Largura = 57;
    } else if (densidade == QLatin1Char('3')) {
        linha.Pontos = 16;
        linha.Largura = 24;
    }
    QString texto = entrada.mid(USpooler_Prefixo);
    const int falta = linha.Largura - int(texto.size());
    if (falta > 0 && alinhamento == QLatin1Char('C')) {
        texto.prepend(QString(USpooler_MetadePar(falta), QLatin1Char(' ')));
    } else if (falta > 0 && alinhamento == QLatin1Char('D')) {
        texto.prepend(QString(falta, QLatin1Char(' ')));
    }
    linha.Texto = texto;
    return linha;
}

void TSpooler::Desenhar(QPainter &painter, const QString &entrada)
{
    const TLinhaSpooler linha = ComporLinha(entrada);
    // A monospaced font, so that alignment by blanks holds; the elite flag has no face of its own.
    Fonte = QFont(QStringLiteral("DejaVu Sans Mono"));
    Fonte.setStyleHint(QFont::Monospace);
    Fonte.setPointSize(linha.Pontos);
    Fonte.setBold(linha.Negrito);
    Fonte.setItalic(linha.Italico);
    Fonte.setUnderline(linha.Sublinhado);
    painter.setFont(Fonte);
    painter.drawText(0, Y + QFontMetrics(Fonte, painter.device()).ascent(), linha.Texto);
}

bool TSpooler::Imprimir(bool LimparBuffer)
{
    EnviarTrabalho(LimparBuffer, [this] {
        QPainter painter;
        if (!painter.begin(m_printer.get())) {
            throw Exception(QStringLiteral("TSpooler.Imprimir: Não foi possível iniciar a impressão em %1.")
                                .arg(m_printer->printerName()));
        }
        Y = 0;
        const int alturaPagina = m_printer->height();
        for (const QString &entrada : std::as_const(lTexto)) {
            if (entrada.startsWith(USpooler_MarcaTexto())) {
                Desenhar(painter, entrada);
            }
            Y += QFontMetrics(painter.font(), painter.device()).height() + 5;
            if (Y > alturaPagina) {
                if (!m_printer->newPage()) {
                    throw Exception(QStringLiteral("TSpooler.Imprimir: Não foi possível iniciar uma nova página."));
                }
                Y = 0;
            }
        }
        if (!painter.end()) {
            throw Exception(QStringLiteral("TSpooler.Imprimir: A impressora recusou o trabalho."));
        }
    });
    return true;
}

void TSpooler::CarregarImagem(const QString &Arquivo)
{
    sImagem = Arquivo;
}

void TSpooler::AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte)
{
    QString estilo = QStringLiteral("<N,N,N,N,2,E>");
    if (Fonte) {
        const auto marcar = [&estilo](int posicao, bool valor) {
            estilo[posicao - 1] = valor ? QLatin1Char('S') : QLatin1Char('N');
        };
        marcar(2, Fonte->Negrito);
        marcar(4, Fonte->Italico);
        marcar(6, Fonte->Sublinhado);
        marcar(8, Fonte->FonteElite);
        estilo[9] = Fonte->Densidade == TDensidade::Condensado  ? QLatin1Char('1')
                    : Fonte->Densidade == TDensidade::Expandido ? QLatin1Char('3')
                                                                : QLatin1Char('2');
        estilo[11] = Fonte->Alinhamento == TAlinhamento::Centralizado ? QLatin1Char('C')
                     : Fonte->Alinhamento == TAlinhamento::ADireita   ? QLatin1Char('D')
                                                                      : QLatin1Char('E');
    }
    lTexto << USpooler_MarcaTexto() + estilo + Texto;
}

void TSpooler::AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo)
{
    static const char *const nomes[] = {"ean13",  "ean8", "upc_a",   "code93", "code39", "codabar", "msi",
                                        "code11", "pdf",  "code128", "i2of5",  "s2of5",  "qrCode"};
    const int indice = static_cast<int>(Tipo);
    const QString nome = indice >= 0 && indice < int(std::size(nomes)) ? QString::fromLatin1(nomes[indice]) : QString();
    lTexto << QStringLiteral("<CodigoBarras><") + nome + QLatin1Char('>') + CodigoBarras;
}

void TSpooler::AddCorte() {}

void TSpooler::AddImagem()
{
    lTexto << QStringLiteral("<Imagem>") + sImagem;
}

void TSpooler::LimparBuf()
{
    lTexto.clear();
}

void TSpooler::AbrirGaveta() {}

void RegistrarImpressorasSpooler()
{
    TMiniImpressoraFactory::RegistrarCriador(TImpressoras::impSpooler, [] { return std::make_unique<TSpooler>(); });
    TMiniImpressoraFactory::RegistrarCriador(TImpressoras::impElginSpooler,
                                             [] { return std::make_unique<TElginSpooler>(); });
    TMiniImpressoraFactory::RegistrarListaImpressoras([] { return QPrinterInfo::availablePrinterNames(); });
}

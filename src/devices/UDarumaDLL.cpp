#include "devices/UDarumaDLL.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "devices/UEscPos.h"
#include "devices/UPortaDispositivo.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <iterator>

#include <dlfcn.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct UDarumaDLL_Biblioteca
{
    void *handle = nullptr;
    int (*buscarPortaVelocidade)() = nullptr;
    int (*imprimirTexto)(const char *, int) = nullptr;
    int (*enviarBMP)(const char *) = nullptr;
    int (*acionarGaveta)() = nullptr;
};

UDarumaDLL_Biblioteca &UDarumaDLL_Bib()
{
    static UDarumaDLL_Biblioteca bib;
    return bib;
}

const QString &UDarumaDLL_Prefixo()
{
    static const QString prefixo = QStringLiteral("Mini-impressora Daruma:\r");
    return prefixo;
}

// Only the owner (this user or the system) can change the file or any folder above it.
void UDarumaDLL_ExigirSeguro(const QString &caminho, bool pasta)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) {
        throw Exception(QStringLiteral("Biblioteca da mini-impressora não encontrada: %1").arg(caminho));
    }
    if (pasta ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        throw Exception(QStringLiteral("Biblioteca da mini-impressora inválida: %1").arg(caminho));
    }
    // A shared folder with the sticky bit (such as /tmp) lets others add entries but never
    // rename or remove ours.
    const bool outrosEscrevem = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(pasta && (st.st_mode & S_ISVTX));
    if ((st.st_uid != ::geteuid() && st.st_uid != 0) || outrosEscrevem) {
        throw Exception(QStringLiteral("Biblioteca da mini-impressora recusada: %1 %2 pode ser alterad%3 por outro "
                                       "usuário.")
                            .arg(pasta ? QStringLiteral("a pasta") : QStringLiteral("o arquivo"), caminho,
                                 pasta ? QStringLiteral("a") : QStringLiteral("o")));
    }
}

QString UDarumaDLL_CaminhoSeguro(const QString &configurado)
{
    const QString caminho = configurado.trimmed();
    if (caminho.isEmpty()) {
        throw Exception(QStringLiteral("Informe o caminho da biblioteca da mini-impressora."));
    }
    // Never a name the loader would search for (working folder, library path): a whole path.
    if (!caminho.startsWith(QLatin1Char('/'))) {
        throw Exception(
            QStringLiteral("O caminho da biblioteca da mini-impressora deve ser absoluto: %1").arg(caminho));
    }
    const QString real = QFileInfo(caminho).canonicalFilePath();
    if (real.isEmpty()) {
        throw Exception(QStringLiteral("Biblioteca da mini-impressora não encontrada: %1").arg(caminho));
    }
    UDarumaDLL_ExigirSeguro(real, false);
    QString pasta = QFileInfo(real).absolutePath();
    while (true) {
        UDarumaDLL_ExigirSeguro(pasta, true);
        if (pasta == QLatin1String("/")) {
            break;
        }
        pasta = QFileInfo(pasta).absolutePath();
    }
    return real;
}

QByteArray UDarumaDLL_Texto8(const QString &texto)
{
    return EscPosCodificar(texto, TEscPosPaginaCodigo::pc1252);
}

// Caller text never becomes a tag of the library: its angle brackets print as parentheses.
QString UDarumaDLL_Neutro(const QString &texto)
{
    QString s = texto;
    s.replace(QLatin1Char('<'), QLatin1Char('('));
    s.replace(QLatin1Char('>'), QLatin1Char(')'));
    return s;
}

xmlNodePtr UDarumaDLL_Filho(xmlNodePtr pai, const char *nome)
{
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome)) {
            return n;
        }
    }
    return nullptr;
}

} // namespace

void CarregaDarumaFramework()
{
    UDarumaDLL_Biblioteca &bib = UDarumaDLL_Bib();
    if (bib.handle) {
        return;
    }
    const QString caminho = UDarumaDLL_CaminhoSeguro(TConfigIni::GetInstance()->MiniImpressora()->BibliotecaDaruma());
    void *handle = ::dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *erro = ::dlerror();
        throw Exception(QStringLiteral("Não foi possível carregar a biblioteca da mini-impressora %1: %2")
                            .arg(caminho, QString::fromLocal8Bit(erro ? erro : "")));
    }
    UDarumaDLL_Biblioteca nova;
    nova.handle = handle;
    const auto simbolo = [&](const char *nome) {
        void *p = ::dlsym(handle, nome);
        if (!p) {
            ::dlclose(handle);
            throw Exception(QStringLiteral("A biblioteca da mini-impressora %1 não tem a função %2.")
                                .arg(caminho, QString::fromLatin1(nome)));
        }
        return p;
    };
    nova.buscarPortaVelocidade = reinterpret_cast<int (*)()>(simbolo("eBuscarPortaVelocidade_DUAL_DarumaFramework"));
    nova.imprimirTexto = reinterpret_cast<int (*)(const char *, int)>(simbolo("iImprimirTexto_DUAL_DarumaFramework"));
    nova.enviarBMP = reinterpret_cast<int (*)(const char *)>(simbolo("iEnviarBMP_DUAL_DarumaFramework"));
    nova.acionarGaveta = reinterpret_cast<int (*)()>(simbolo("iAcionarGaveta_DUAL_DarumaFramework"));
    bib = nova;
}

void LiberaDarumaFramework()
{
    UDarumaDLL_Biblioteca &bib = UDarumaDLL_Bib();
    if (bib.handle) {
        ::dlclose(bib.handle);
    }
    bib = UDarumaDLL_Biblioteca();
    TrimWorkingSet();
}

bool DarumaFrameworkCarregada()
{
    return UDarumaDLL_Bib().handle != nullptr;
}

TDarumaDLL::TDarumaDLL()
{
    CarregaDarumaFramework();
    try {
        TratarRetorno(short(UDarumaDLL_Bib().buscarPortaVelocidade()));
    } catch (...) {
        LiberaDarumaFramework();
        throw;
    }
}

TDarumaDLL::~TDarumaDLL()
{
    LimparBuf();
    LiberaDarumaFramework();
}

void TDarumaDLL::TratarRetorno(short codigo)
{
    QString texto;
    switch (codigo) {
    case 0:
        texto = QStringLiteral("Erro de comunicação, não foi possível enviar o método.");
        break;
    case -1:
        texto = QStringLiteral("Erro de atualização de Chave.");
        break;
    case -2:
        texto = QStringLiteral("Linhas e Colunas inválidas.");
        break;
    case -3:
        texto = QStringLiteral("BMP não é monocromatico.");
        break;
    case -4:
        texto = QStringLiteral("A chave ou Valor no Arquivo do Registro(Registry) não foi encontada.");
        break;
    case -8:
        texto = QStringLiteral("Não foi possível localizar o arquivo.");
        break;
    case -9:
        texto = QStringLiteral("Não foi possível criar arquivo temporário");
        break;
    case -10:
        texto = QStringLiteral("Impressora não possui modo gráfico, não permite este tipo de impressão");
        break;
    case -11:
        texto = QStringLiteral("Impressora matricial, não permite este tipo de impressão");
        break;
    case -27:
        texto = QStringLiteral("Erro Genérico.");
        break;
    case -50:
        texto = QStringLiteral("Impressora OFF-LINE.");
        break;
    case -51:
        texto = QStringLiteral("Impressora sem papel.");
        break;
    case -52:
        texto = QStringLiteral("Impressora inicializando.");
        break;
    case -99:
        texto = QStringLiteral("Método não executado, parâmetro inválido.");
        break;
    default:
        return;
    }
    throw Exception(UDarumaDLL_Prefixo() + texto);
}

bool TDarumaDLL::Imprimir(bool LimparBuffer)
{
    if (lTexto.isEmpty()) {
        return false;
    }
    EnviarTrabalho(LimparBuffer, [this] {
        QStringList linhas = lTexto;
        for (int i = 0; i < 4; ++i) {
            linhas << QStringLiteral(" ");
        }
        linhas << QStringLiteral("<gui></gui>");
        const UDarumaDLL_Biblioteca &bib = UDarumaDLL_Bib();
        if (!bib.imprimirTexto) {
            throw Exception(UDarumaDLL_Prefixo() + QStringLiteral("Biblioteca não carregada."));
        }
        for (const QStringList &grupo : Grupos(linhas)) {
            QByteArrayList partes;
            for (const QString &linha : grupo) {
                partes << UDarumaDLL_Texto8(linha);
            }
            TratarRetorno(short(bib.imprimirTexto(partes.join('\n').constData(), 0)));
        }
    });
    return true;
}

void TDarumaDLL::CarregarImagem(const QString &Arquivo)
{
    QImageReader leitor(Arquivo);
    QSize tamanho = leitor.size();
    if (tamanho.isEmpty()) {
        const QImage imagem = leitor.read();
        tamanho = imagem.isNull() ? QSize() : imagem.size();
    }
    // A file that holds no picture is refused before anything is sent.
    if (tamanho.isEmpty()) {
        throw Exception(QStringLiteral("Não foi possível ler a imagem %1.").arg(Arquivo));
    }
    const int largura = tamanho.width();
    const int altura = tamanho.height();
    if (!((altura == 200 || largura <= 200) && (largura == 576 || largura <= 200))) {
        throw Exception(QStringLiteral("A imagem deve ter tamanho igual a 200x200 ou 576x200 pixels."));
    }
    const UDarumaDLL_Biblioteca &bib = UDarumaDLL_Bib();
    if (!bib.enviarBMP) {
        throw Exception(UDarumaDLL_Prefixo() + QStringLiteral("Biblioteca não carregada."));
    }
    const int resultado = bib.enviarBMP(QFile::encodeName(Arquivo).constData());
    if (resultado == 1) {
        ShowMessageBox(QStringLiteral("Logomarca adicionada com sucesso."), QStringLiteral("LOGOTIPO (.BIN, .BMP)"),
                       MsgFlags::Information);
    } else {
        TratarRetorno(short(resultado));
    }
}

void TDarumaDLL::AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte)
{
    QString s = UDarumaDLL_Neutro(Texto);
    if (Fonte) {
        if (Fonte->Negrito) {
            s = Envolver(QStringLiteral("b"), s);
        }
        if (Fonte->Italico) {
            s = Envolver(QStringLiteral("i"), s);
        }
        if (Fonte->Sublinhado) {
            s = Envolver(QStringLiteral("s"), s);
        }
        if (Fonte->Alinhamento == TAlinhamento::Centralizado) {
            s = Envolver(QStringLiteral("ce"), s);
        } else if (Fonte->Alinhamento == TAlinhamento::ADireita) {
            s = Envolver(QStringLiteral("ad"), s);
        }
        if (Fonte->Densidade == TDensidade::Condensado) {
            s = Envolver(QStringLiteral("c"), s);
        } else if (Fonte->Densidade == TDensidade::Expandido) {
            s = Envolver(QStringLiteral("e"), s);
        }
        if (Fonte->DuplaAltura) {
            s = Envolver(QStringLiteral("da"), s);
        }
        if (Fonte->FonteElite) {
            s = Envolver(QStringLiteral("fe"), s);
        }
    }
    lTexto << s;
}

void TDarumaDLL::AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo)
{
    static const char *const tags[] = {"ean13", "ean8",   "upc-a", "code93",  "code39", "codabar",
                                       "msi",   "code11", "pdf",   "code128", "i2of5",  "s2of5"};
    const int indice = static_cast<int>(Tipo);
    if (indice < 0 || indice >= int(std::size(tags))) {
        return;
    }
    const QString tag = QString::fromLatin1(tags[indice]);
    lTexto << Envolver(
        QStringLiteral("n"),
        Envolver(tag, QStringLiteral("<txt><h80>") + UDarumaDLL_Neutro(CodigoBarras) + QStringLiteral("</h80></txt>")));
}

void TDarumaDLL::AddCorte()
{
    lTexto << QStringLiteral("<gui></gui>");
}

void TDarumaDLL::AddImagem()
{
    lTexto << QStringLiteral("<bmp></bmp>");
}

void TDarumaDLL::LimparBuf()
{
    lTexto.clear();
}

void TDarumaDLL::AbrirGaveta()
{
    try {
        const UDarumaDLL_Biblioteca &bib = UDarumaDLL_Bib();
        if (!bib.acionarGaveta) {
            throw Exception(UDarumaDLL_Prefixo() + QStringLiteral("Biblioteca não carregada."));
        }
        bib.acionarGaveta();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Daruma: Erro em AbrirGaveta\r") + e.message());
    }
}

void TDarumaDLL::SetIp(const QString &ip)
{
    const QString prefixo = QStringLiteral("TDarumaDLL.SetIp: ");
    const QString endereco = ip.trimmed();
    // Only a host name or address with an optional port goes into the file.
    if (endereco.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive) || !EnderecoDeRede(endereco)) {
        throw Exception(prefixo + QStringLiteral("Endereço de rede inválido: %1").arg(ip));
    }
    const QString arquivo = ProgramFolder() + QStringLiteral("DarumaFrameWork.xml");
    if (!QFileInfo::exists(arquivo)) {
        throw Exception(prefixo + QStringLiteral("Arquivo não encontrado: %1").arg(arquivo));
    }
    // No network access and no entity expansion: the file is only read and written back.
    xmlDocPtr doc = xmlReadFile(QFile::encodeName(arquivo).constData(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        throw Exception(prefixo + QStringLiteral("Não foi possível ler o arquivo %1.").arg(arquivo));
    }
    xmlNodePtr porta = UDarumaDLL_Filho(UDarumaDLL_Filho(xmlDocGetRootElement(doc), "DUAL"), "PortaComunicacao");
    if (!porta) {
        xmlFreeDoc(doc);
        throw Exception(prefixo + QStringLiteral("O arquivo %1 não tem DUAL/PortaComunicacao.").arg(arquivo));
    }
    while (porta->children) {
        xmlNodePtr filho = porta->children;
        xmlUnlinkNode(filho);
        xmlFreeNode(filho);
    }
    xmlAddChild(porta, xmlNewText(BAD_CAST endereco.toUtf8().constData()));
    xmlChar *memoria = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &memoria, &tamanho,
                        doc->encoding ? reinterpret_cast<const char *>(doc->encoding) : "UTF-8");
    xmlFreeDoc(doc);
    if (!memoria) {
        throw Exception(prefixo + QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    }
    const QByteArray conteudo(reinterpret_cast<const char *>(memoria), tamanho);
    xmlFree(memoria);
    // Written under a temporary name and renamed, so that the file is never left half written.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(conteudo) != conteudo.size() || !saida.commit()) {
        throw Exception(prefixo +
                        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, saida.errorString()));
    }
}

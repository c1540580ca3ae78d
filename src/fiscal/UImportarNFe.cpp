#include "fiscal/UImportarNFe.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uCalculo.h"
#include "core/ufrmStatus.h"
#include "fiscal/uBloAidfs.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uBloNatOp.h"
#include "fiscal/uDtoAidfs.h"
#include "fiscal/uDtoMovimentacao.h"
#include "fiscal/uDtoNatOp.h"
#include "fiscal/uSqlParametros.h"
#include "registries/uBloPessoas.h"
#include "registries/uBloProdutos.h"
#include "registries/uDtoPessoa.h"
#include "registries/uDtoProduto.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

#include <exception>

namespace {

namespace P = uSqlParametros;

// The records read: the names of their fields in layout order, and how many a line must carry.
// Numbers are checked where the importer reads them as numbers.
struct UImportarNFe_Layout
{
    const char *tag;
    const char *campos;
    int minimo;
};

const UImportarNFe_Layout UImportarNFe_Registros[] = {
    {"A", "versao Id", 2},
    {"B",
     "cUF cNF natOp mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis cDV tpAmb finNFe indFinal "
     "indPres procEmi verProc dhCont xJust",
     13},
    {"BA02", "refNFe", 1},
    {"BA03", "cUF AAMM CNPJ mod serie nNF", 6},
    {"BA20", "mod nECF nCOO", 3},
    {"C02", "CNPJ", 1},
    {"C02a", "CPF", 1},
    {"E", "xNome indIEDest IE ISUF IM email", 6},
    {"E02", "CNPJ", 1},
    {"E03", "CPF", 1},
    {"E03a", "idEstrangeiro", 1},
    {"E05", "xLgr nro xCpl xBairro cMun xMun UF CEP cPais xPais fone", 11},
    {"H", "nItem infAdProd", 2},
    {"I",
     "cProd cEAN xProd NCM cBenef EXTIPI CFOP uCom qCom vUnCom vProd cEANTrib uTrib qTrib vUnTrib vFrete vSeg "
     "vDesc vOutro indTot xPed nItemPed nFCI",
     20},
    {"I05c", "CEST indEscala CNPJFab", 1},
    {"I18", "nDI dDI xLocDesemb UFDesemb dDesemb tpViaTransp vAFRMM tpIntermedio CNPJ UFTerceiro cExportador", 8},
    {"I25", "nAdicao nSeqAdic cFabricante vDescDI nDraw", 3},
    {"J",
     "tpOP chassi cCor xCor pot Cilin pesoL pesoB nSerie tpComb nMotor CMT dist anoMod anoFab tpPint tpVeic "
     "espVeic VIN condVeic cMod cCorDENATRAN lota tpRest",
     23},
    {"N02", "orig CST modBC vBC pICMS vICMS pFCP vFCP", 6},
    {"N03", "orig CST modBC vBC pICMS vICMS vBCFCP pFCP vFCP modBCST pMVAST pRedBCST vBCST pICMSST vICMSST", 15},
    {"N04", "orig CST modBC pRedBC vBC pICMS vICMS", 7},
    {"N05", "orig CST modBCST pMVAST pRedBCST vBCST pICMSST vICMSST", 8},
    {"N06", "orig CST vICMSDeson motDesICMS", 2},
    {"N07", "orig CST modBC pRedBC vBC pICMS vICMSOp pDif vICMSDif vICMS", 10},
    {"N08", "orig CST vBCSTRet pST vICMSSTRet", 2},
    {"N09", "orig CST modBC pRedBC vBC pICMS vICMS vBCFCP pFCP vFCP modBCST pMVAST pRedBCST vBCST pICMSST vICMSST", 16},
    {"N10", "orig CST modBC vBC pRedBC pICMS vICMS vBCFCP pFCP vFCP modBCST pMVAST pRedBCST vBCST pICMSST vICMSST", 16},
    {"N10c", "orig CSOSN pCredSN vCredICMSSN", 4},
    {"N10d", "orig CSOSN", 2},
    {"N10e", "orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN", 13},
    {"N10f", "orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST", 8},
    {"N10g", "orig CSOSN vBCSTRet pST vICMSSTRet", 2},
    {"N10h",
     "orig CSOSN modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST "
     "vFCPST pCredSN vCredICMSSN",
     17},
    {"NA",
     "vBCUFDest vBCFCPUFDest pFCPUFDest pICMSUFDest pICMSInter pICMSInterPart vFCPUFDest vICMSUFDest "
     "vICMSUFRemet",
     9},
    {"O", "CNPJProd cSelo qSelo cEnq", 4},
    {"O07", "CST vIPI", 2},
    {"O08", "CST", 1},
    {"O10", "vBC pIPI", 2},
    {"P", "vBC vDespAdu vII vIOF", 4},
    {"Q02", "CST vBC pPIS vPIS", 4},
    {"Q03", "CST qBCProd vAliqProd vPIS", 4},
    {"Q04", "CST", 1},
    {"Q05", "CST vPIS", 2},
    {"Q07", "vBC pPIS", 2},
    {"S02", "CST vBC pCOFINS vCOFINS", 4},
    {"S03", "CST qBCProd vAliqProd vCOFINS", 4},
    {"S04", "CST", 1},
    {"S05", "CST vCOFINS", 2},
    {"S07", "vBC pCOFINS", 2},
    {"W02",
     "vBC vICMS vICMSDeson vFCP vBCST vST vFCPST vFCPSTRet vProd vFrete vSeg vDesc vII vIPI vIPIDevol vPIS "
     "vCOFINS vOutro vNF vTotTrib",
     19},
    {"X", "modFrete", 1},
    {"X03", "xNome IE xEnder xMun UF", 5},
    {"X04", "CNPJ", 1},
    {"X05", "CPF", 1},
    {"X18", "placa UF RNTC", 3},
    {"X26", "qVol esp marca nVol pesoL pesoB", 6},
};

// Records of the layout the import takes nothing from.
const char *const UImportarNFe_Ignorados[] = {
    "BA",   "C",    "C05",  "E03a", "F",   "F02", "F02a", "F02b", "G",   "G02",  "G02a", "G02b", "GA",   "GA02",
    "GA03", "I05a", "I05g", "I80",  "K",   "L",   "LA",   "LA07", "LB",  "M",    "N",    "N10a", "N10b", "O11",
    "Q",    "Q10",  "R",    "R02",  "R04", "S",   "S09",  "T",    "T02", "T04",  "U",    "UA",   "W",    "W04c",
    "W04e", "W04g", "W17",  "W23",  "X22", "X33", "Y",    "Y02",  "Y07", "YA",   "YA01", "YA04", "YB",   "Z",
    "Z04",  "Z07",  "Z10",  "ZA",   "ZB",  "ZC",  "ZC04", "ZC10", "ZD",  "ZX01", "ZX02"};

// The numeric fields: checked as they are read.
const char *const UImportarNFe_Numericos[] = {
    "qCom",    "vUnCom",      "vProd",      "qTrib",       "vUnTrib", "vFrete",   "vSeg",     "vDesc",   "vOutro",
    "vBC",     "pICMS",       "vICMS",      "pRedBC",      "pMVAST",  "pRedBCST", "vBCST",    "pICMSST", "vICMSST",
    "pCredSN", "vCredICMSSN", "pFCPUFDest", "pICMSUFDest", "pIPI",    "vIPI",     "vDespAdu", "vII",     "vIOF",
    "pPIS",    "vPIS",        "pCOFINS",    "vCOFINS",     "vST",     "vNF",      "vAFRMM",   "nNF",     "tpNF",
    "qVol",    "pesoL",       "pesoB",      "modFrete",    "orig"};

bool UImportarNFe_Numero(const QString &texto)
{
    if (texto.trimmed().isEmpty()) {
        return true;
    }
    bool ok = false;
    Currency::fromSql(texto.trimmed(), &ok);
    return ok;
}

Currency UImportarNFe_Moeda(const QString &texto)
{
    bool ok = false;
    const Currency c = Currency::fromSql(texto.trimmed(), &ok);
    return ok ? c : Currency();
}

int UImportarNFe_Inteiro(const QString &texto, int padrao = 0)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

QDateTime UImportarNFe_Momento(const QString &texto)
{
    const QString t = texto.trimmed();
    QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) {
        d = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
    }
    return d;
}

QString UImportarNFe_Documento(const TRegistroTxt &r)
{
    const QString cnpj = r[QStringLiteral("CNPJ")].trimmed();
    return (cnpj.isEmpty() ? r[QStringLiteral("CPF")].trimmed() : cnpj).toUpper();
}

} // namespace

QString TNotaTxt::Chave() const
{
    return OnlyDigits(A[QStringLiteral("Id")]);
}

bool LerNotaTxt(const QStringList &linhas, int primeiraLinha, TNotaTxt &nota, QString &erro)
{
    static const QHash<QString, const UImportarNFe_Layout *> layouts = [] {
        QHash<QString, const UImportarNFe_Layout *> h;
        for (const UImportarNFe_Layout &l : UImportarNFe_Registros) {
            h.insert(QString::fromLatin1(l.tag), &l);
        }
        return h;
    }();
    static const QSet<QString> ignorados = [] {
        QSet<QString> s;
        for (const char *t : UImportarNFe_Ignorados) {
            s.insert(QString::fromLatin1(t));
        }
        return s;
    }();
    static const QSet<QString> numericos = [] {
        QSet<QString> s;
        for (const char *t : UImportarNFe_Numericos) {
            s.insert(QString::fromLatin1(t));
        }
        return s;
    }();

    nota = TNotaTxt();
    TReferenciaTxt *ref = nullptr;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas.at(i).trimmed();
        const int numero = primeiraLinha + i;
        if (linha.isEmpty()) {
            continue;
        }
        QStringList partes = linha.split(QLatin1Char('|'));
        if (partes.size() > 1 && partes.last().isEmpty()) {
            partes.removeLast(); // the closing bar
        }
        const QString tag = partes.takeFirst().trimmed();
        if (ignorados.contains(tag)) {
            continue;
        }
        const UImportarNFe_Layout *l = layouts.value(tag);
        if (!l) {
            erro = QStringLiteral("Linha %1: registro desconhecido \"%2\".").arg(numero).arg(tag);
            return false;
        }
        if (partes.size() < l->minimo) {
            erro = QStringLiteral("Linha %1: o registro %2 tem %3 campos, são necessários %4.")
                       .arg(numero)
                       .arg(tag)
                       .arg(partes.size())
                       .arg(l->minimo);
            return false;
        }
        TRegistroTxt r;
        r.Tag = tag;
        const QStringList nomes = QString::fromLatin1(l->campos).split(QLatin1Char(' '));
        for (int c = 0; c < nomes.size() && c < partes.size(); ++c) {
            r.Campos.insert(nomes.at(c), partes.at(c));
            if (numericos.contains(nomes.at(c)) && !UImportarNFe_Numero(partes.at(c))) {
                erro = QStringLiteral("Linha %1: o campo %2 do registro %3 não é um número: \"%4\".")
                           .arg(numero)
                           .arg(nomes.at(c), tag, partes.at(c));
                return false;
            }
        }
        for (const char *data : {"dhEmi", "dhSaiEnt"}) {
            const QString d = r[QLatin1String(data)].trimmed();
            if (!d.isEmpty() && !UImportarNFe_Momento(d).isValid()) {
                erro = QStringLiteral("Linha %1: data inválida: \"%2\".").arg(numero).arg(d);
                return false;
            }
        }
        TItemTxt *item = nota.Itens.isEmpty() ? nullptr : &nota.Itens.last();
        const bool deItem =
            tag != QLatin1String("H") &&
            (tag.startsWith(QLatin1Char('I')) || tag == QLatin1String("J") || tag.startsWith(QLatin1Char('N')) ||
             tag.startsWith(QLatin1Char('O')) || tag == QLatin1String("P") || tag.startsWith(QLatin1Char('Q')) ||
             tag.startsWith(QLatin1Char('S')));
        if (deItem && !item) {
            erro = QStringLiteral("Linha %1: registro %2 fora de um item.").arg(numero).arg(tag);
            return false;
        }
        if (tag == QLatin1String("A")) {
            nota.A = r;
        } else if (tag == QLatin1String("B")) {
            nota.B = r;
        } else if (tag.startsWith(QLatin1String("BA"))) {
            nota.Referencias.append(TReferenciaTxt());
            ref = &nota.Referencias.last();
            if (tag == QLatin1String("BA02")) {
                ref->RefNFe = r[QStringLiteral("refNFe")].trimmed();
            } else if (tag == QLatin1String("BA03")) {
                ref->RefNF = r;
            } else {
                ref->RefECF = r;
            }
        } else if (tag.startsWith(QLatin1String("C0"))) {
            nota.EmitCnpj = r;
        } else if (tag == QLatin1String("E")) {
            nota.Dest = r;
        } else if (tag == QLatin1String("E02") || tag == QLatin1String("E03")) {
            nota.DestDoc = r;
        } else if (tag == QLatin1String("E05")) {
            nota.DestEnder = r;
        } else if (tag == QLatin1String("H")) {
            nota.Itens.append(TItemTxt());
            nota.Itens.last().H = r;
        } else if (tag == QLatin1String("I")) {
            if (!item || item->I.Tem()) {
                erro = QStringLiteral("Linha %1: produto sem o registro H do item.").arg(numero);
                return false;
            }
            item->I = r;
        } else if (tag == QLatin1String("I05c")) {
            item->Cest = r;
        } else if (tag == QLatin1String("I18")) {
            item->Di = r;
        } else if (tag == QLatin1String("I25")) {
            if (!item->Adicao.Tem()) {
                item->Adicao = r;
            }
        } else if (tag == QLatin1String("J")) {
            item->Veiculo = r;
        } else if (tag == QLatin1String("NA")) {
            item->IcmsUfDest = r;
        } else if (tag.startsWith(QLatin1Char('N'))) {
            item->Icms = r;
        } else if (tag == QLatin1String("O")) {
            item->Ipi = r;
        } else if (tag == QLatin1String("O07") || tag == QLatin1String("O08")) {
            item->IpiCst = r;
        } else if (tag == QLatin1String("O10")) {
            item->IpiTrib = r;
        } else if (tag == QLatin1String("P")) {
            item->II = r;
        } else if (tag.startsWith(QLatin1Char('Q'))) {
            if (tag == QLatin1String("Q07")) {
                item->Pis.Campos.insert(r.Campos);
            } else {
                item->Pis = r;
            }
        } else if (tag.startsWith(QLatin1Char('S'))) {
            if (tag == QLatin1String("S07")) {
                item->Cofins.Campos.insert(r.Campos);
            } else {
                item->Cofins = r;
            }
        } else if (tag == QLatin1String("W02")) {
            nota.Total = r;
        } else if (tag == QLatin1String("X")) {
            nota.Transp = r;
        } else if (tag == QLatin1String("X03")) {
            nota.Transporta = r;
        } else if (tag == QLatin1String("X04") || tag == QLatin1String("X05")) {
            nota.TranspDoc = r;
        } else if (tag == QLatin1String("X18")) {
            nota.Veiculo = r;
        } else if (tag == QLatin1String("X26")) {
            nota.Volumes.append(r);
        }
    }
    Q_UNUSED(ref);
    if (!nota.B.Tem()) {
        erro = QStringLiteral("Linha %1: nota sem o registro B.").arg(primeiraLinha);
        return false;
    }
    for (const TItemTxt &it : nota.Itens) {
        if (!it.I.Tem()) {
            erro = QStringLiteral("Linha %1: item %2 sem o registro I.")
                       .arg(primeiraLinha)
                       .arg(it.H[QStringLiteral("nItem")]);
            return false;
        }
    }
    return true;
}

// --- The importer --------------------------------------------------------------------------------

TImportarNFe::TImportarNFe(TConexao *conexao)
    : fConexao(conexao), fBlo(std::make_unique<uBloMovimentacao::TMovimentacaoBlo>(conexao))
{
}

TImportarNFe::~TImportarNFe() = default;

void TImportarNFe::Clear()
{
    fBlo->Clear();
}

void TImportarNFe::Importar(const QString &arquivo, TReturnBoolean &result)
{
    result.HasError = true;
    result.Value = false;
    result.Mensage.clear();
    fIgnoradas.clear();
    const QFileInfo info(arquivo);
    if (!info.exists() || !info.isFile()) {
        result.Mensage = QStringLiteral("Arquivo não encontrado");
        return;
    }
    if (info.suffix().toUpper() != QLatin1String("TXT")) {
        return;
    }
    if (info.size() > TamanhoMaximo) {
        result.Mensage = QStringLiteral("O arquivo passa de 20 MB e não foi importado.");
        return;
    }
    // What this import writes is undone as a whole when it stops with an error; on success it
    // stays for the caller's commit.
    TUnidadeTrabalho unidade(*fConexao);
    try {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            throw Exception(f.errorString());
        }
        QTextStream in(&f);
        QStringList linhas;
        while (!in.atEnd()) {
            linhas << in.readLine();
        }
        int numero = 1;
        if (!linhas.isEmpty() && linhas.first().contains(QLatin1String("NOTA FISCAL"))) {
            linhas.removeFirst();
            numero = 2;
        }
        ShowProgress(QStringLiteral("Importação de NFe em formato TXT"),
                     QStringLiteral("Importação de NFe em formato TXT"), QString(), int(linhas.size()));
        QString resumo = QStringLiteral("Notas importadas:");
        int i = 0;
        while (i < linhas.size()) {
            const int inicio = i;
            do {
                ++i;
                StepProgress();
            } while (i < linhas.size() && !linhas.at(i).startsWith(QLatin1String("A|")));
            const TReturnBoolean r = ImportarNota(linhas.mid(inicio, i - inicio), numero + inicio);
            if (r.Value) {
                resumo += QLatin1Char('\r') + r.Mensage;
            } else if (!r.Mensage.isEmpty()) {
                fIgnoradas << r.Mensage;
            }
        }
        HideProgress();
        unidade.Manter();
        result.HasError = false;
        result.Value = true;
        result.Mensage = resumo;
        if (!fIgnoradas.isEmpty()) {
            result.Mensage += QStringLiteral("\r\rNotas não importadas:\r") + fIgnoradas.join(QLatin1Char('\r'));
        }
    } catch (const std::exception &e) {
        HideProgress();
        unidade.Desfazer();
        throw Exception(QStringLiteral("TImportarNFe.Importar ") + P::Mensagem(e));
    }
}

TReturnBoolean TImportarNFe::ImportarNota(const QStringList &linhas, int primeiraLinha)
{
    TReturnBoolean result;
    result.HasError = true;
    result.Value = false;
    TNotaTxt n;
    QString erro;
    if (!LerNotaTxt(linhas, primeiraLinha, n, erro)) {
        result.Mensage = QStringLiteral("O conteúdo do arquivo não pode ser lido. ") + erro;
        return result;
    }
    const QString chave = n.Chave();
    const QString nNF = n.B[QStringLiteral("nNF")].trimmed();
    {
        QSqlQuery q = P::NovaConsulta(*fConexao);
        P::Preparar(q, QStringLiteral("SELECT COUNT(*) AS qtde, MIN(idMovimentacao) FROM movimentacao WHERE chaveNFe = "
                                      ":chave"));
        q.bindValue(QStringLiteral(":chave"), chave);
        P::Executar(q);
        if (q.next() && q.value(0).toInt() >= 1) {
            result.Mensage =
                QStringLiteral("A nota ") + nNF + QStringLiteral(" já foi importada. ID: ") + q.value(1).toString();
            return result;
        }
    }
    fBlo->Clear();
    const bool saida = n.B[QStringLiteral("tpNF")].trimmed() == QLatin1String("1");
    TMovimentacao &m = *fBlo->Registro();
    const int idNatOp = LocalizarNatureza(n);
    // Only the company's own notes belong to its numbering series: another emitter's number
    // (a supplier's note 50000) must not move the series the company numbers its notes from.
    const bool propria = RemoveSpecialChars(UImportarNFe_Documento(n.EmitCnpj), true).toUpper() ==
                         RemoveSpecialChars(Empresa.CNPJ, true).toUpper();
    if (propria) {
        LocalizarAidf(n);
    } else {
        m.IdAidf = 0;
        m.Especie = QStringLiteral("NFE");
        m.Aidf.clear();
    }
    const int idPessoa = LocalizarPessoa(n, saida);
    const int idTransportador = UImportarNFe_Documento(n.TranspDoc).isEmpty() ? 0 : LocalizarTransportador(n);

    const QDateTime dhEmi = UImportarNFe_Momento(n.B[QStringLiteral("dhEmi")]);
    QDateTime dhSaiEnt = UImportarNFe_Momento(n.B[QStringLiteral("dhSaiEnt")]);
    if (!dhSaiEnt.isValid()) {
        dhSaiEnt = dhEmi;
    }
    m.StMov = QStringLiteral("M");
    m.DtMovimentacao = dhSaiEnt.date();
    m.HrMovimentacao = dhSaiEnt.time();
    m.DtEmissao = dhEmi.date();
    m.HrEmissao = dhSaiEnt.time();
    m.TpEmissao = n.B[QStringLiteral("tpEmis")].trimmed();
    m.NumNf = UImportarNFe_Inteiro(nNF);
    m.Serie = QString::number(UImportarNFe_Inteiro(n.B[QStringLiteral("serie")]));
    m.IdNatOp = idNatOp;
    m.DocProprio = propria ? QStringLiteral("S") : QStringLiteral("N");
    m.ChaveNfe = chave;
    if (idPessoa > 0) {
        TPessoasBlo pessoas(fConexao);
        if (auto p = pessoas.SelectByCpfCnpj(UImportarNFe_Documento(n.DestDoc))) {
            m.IdPessoa = p->Idpessoa();
            m.CpfCnpj = p->Cpfcnpj;
            m.Rgie = p->Rgie;
            m.NomePessoa = p->Razaosocial;
            m.Codcidade = p->Codcidade;
            m.Cidade = p->Cidade;
            m.CodPais = p->Codpais;
            m.Uf = p->Uf;
            m.Bairro = p->Bairro;
            m.Logradouro = p->Logradouro;
            m.Numero = p->Numero;
            m.Complemento = p->Complemento;
            m.Cep = p->Cep;
            m.Telefone = p->Tel;
            m.Emial = p->Email;
        }
    }
    if (idTransportador > 0) {
        m.IdTransportador = idTransportador;
        m.ModFrete = UImportarNFe_Inteiro(n.Transp[QStringLiteral("modFrete")]);
        m.EnderecoTransp = n.Transporta[QStringLiteral("xEnder")];
        m.CidadeTransp = n.Transporta[QStringLiteral("xMun")];
        m.UfTransp = n.Transporta[QStringLiteral("UF")];
        m.PlacaveicTransp = n.Veiculo[QStringLiteral("placa")];
        m.UfVeicTrans = n.Veiculo[QStringLiteral("UF")];
        m.RNTC = n.Veiculo[QStringLiteral("RNTC")];
    }
    if (!n.Volumes.isEmpty()) {
        const TRegistroTxt &v = n.Volumes.first();
        m.QtdeVolumes = UImportarNFe_Inteiro(v[QStringLiteral("qVol")]);
        m.EspecieVolumes = v[QStringLiteral("esp")];
        m.MarcaVolumes = v[QStringLiteral("marca")];
        m.NumeracaoVolumes = v[QStringLiteral("nVol")];
        m.PesoLiquido = UImportarNFe_Moeda(v[QStringLiteral("pesoL")]);
        m.PesoBruto = UImportarNFe_Moeda(v[QStringLiteral("pesoB")]);
    }

    for (const TReferenciaTxt &r : n.Referencias) {
        auto *nr = new TNotasReferenciadas();
        if (!r.RefNFe.isEmpty()) {
            nr->Tipo = nfrNFe;
            nr->Modelo = 55;
        } else if (!r.RefECF[QStringLiteral("mod")].trimmed().isEmpty()) {
            nr->Tipo = nfrCupom;
            nr->Modelo = UImportarNFe_Inteiro(r.RefECF[QStringLiteral("mod")].trimmed().mid(0, 2), 2);
        } else if (UImportarNFe_Inteiro(r.RefNF[QStringLiteral("nNF")]) > 0) {
            nr->Tipo = nfrNF;
            nr->Modelo = UImportarNFe_Inteiro(r.RefNF[QStringLiteral("mod")]);
        }
        nr->CUF = UImportarNFe_Inteiro(r.RefNF[QStringLiteral("cUF")]);
        nr->CNPJ = r.RefNF[QStringLiteral("CNPJ")].trimmed().toUpper();
        nr->Serie = UImportarNFe_Inteiro(r.RefNF[QStringLiteral("serie")]);
        nr->NNF = UImportarNFe_Inteiro(r.RefNF[QStringLiteral("nNF")]);
        nr->RefNFe = r.RefNFe;
        nr->NECF = UImportarNFe_Inteiro(r.RefECF[QStringLiteral("nECF")], 1);
        nr->NCOO = UImportarNFe_Inteiro(r.RefECF[QStringLiteral("nCOO")], 0);
        m.LstNFRef.Add(nr);
    }

    int posicao = 0;
    for (const TItemTxt &it : n.Itens) {
        const TRegistroTxt &p = it.I;
        VincularCfopNatureza(p[QStringLiteral("CFOP")].trimmed(), idNatOp);
        const qint64 idProduto = LocalizarProduto(it, saida);
        auto item = std::make_unique<TItemMovimentacaoDto>();
        item->IdItem = ++posicao;
        item->IdProduto = idProduto;
        item->Nome = p[QStringLiteral("xProd")];
        item->CodCfop = p[QStringLiteral("CFOP")].trimmed();
        item->Un = p[QStringLiteral("uTrib")];
        item->Qtde = UImportarNFe_Moeda(p[QStringLiteral("qTrib")]);
        item->ValUn = UImportarNFe_Moeda(p[QStringLiteral("vUnTrib")]);
        item->Subtotal = UImportarNFe_Moeda(p[QStringLiteral("vProd")]);
        item->ValFrete = UImportarNFe_Moeda(p[QStringLiteral("vFrete")]);
        item->ValSeguro = UImportarNFe_Moeda(p[QStringLiteral("vSeg")]);
        item->ValDesconto = UImportarNFe_Moeda(p[QStringLiteral("vDesc")]);
        item->ValOutrasDespesas = UImportarNFe_Moeda(p[QStringLiteral("vOutro")]);
        if (it.Di.Tem()) {
            m.nDI = it.Di[QStringLiteral("nDI")];
            m.dDI = UImportarNFe_Momento(it.Di[QStringLiteral("dDI")]).date();
            m.xLocDesemb = it.Di[QStringLiteral("xLocDesemb")];
            m.UFDesemb = it.Di[QStringLiteral("UFDesemb")];
            m.dDesemb = UImportarNFe_Momento(it.Di[QStringLiteral("dDesemb")]).date();
            m.tpViaTransp = it.Di[QStringLiteral("tpViaTransp")].trimmed();
            m.vAFRMM = UImportarNFe_Moeda(it.Di[QStringLiteral("vAFRMM")]);
            m.tpIntermedio = it.Di[QStringLiteral("tpIntermedio")].trimmed();
            if (it.Adicao.Tem()) {
                item->nAdicao = UImportarNFe_Inteiro(it.Adicao[QStringLiteral("nAdicao")]);
                item->nSeqAdic = UImportarNFe_Inteiro(it.Adicao[QStringLiteral("nSeqAdic")]);
                item->cFabricante = it.Adicao[QStringLiteral("cFabricante")];
            }
        }
        const TRegistroTxt &v = it.Veiculo;
        if (v.Tem() && !v[QStringLiteral("chassi")].trimmed().isEmpty()) {
            item->VeicTpOperacao = UImportarNFe_Inteiro(v[QStringLiteral("tpOP")]);
            item->VeicChassi = v[QStringLiteral("chassi")];
            item->VeicCodCor = v[QStringLiteral("cCor")];
            item->VeicDesccor = v[QStringLiteral("xCor")];
            item->VeicPotencia = UImportarNFe_Inteiro(v[QStringLiteral("pot")]);
            item->VeicCilindrada = UImportarNFe_Inteiro(v[QStringLiteral("Cilin")]);
            item->VeicCmt = Currency(UImportarNFe_Inteiro(v[QStringLiteral("CMT")]));
            item->VeicDistEntreEixos = Currency(UImportarNFe_Inteiro(v[QStringLiteral("dist")]));
            item->VeicCodMarcaModelo = UImportarNFe_Inteiro(v[QStringLiteral("cMod")]);
            item->VeicCorDenatran = UImportarNFe_Inteiro(v[QStringLiteral("cCorDENATRAN")]);
            item->VeicNumSerie = v[QStringLiteral("nSerie")];
            item->VeicTpCombustivel = UImportarNFe_Inteiro(v[QStringLiteral("tpComb")], 2);
            item->VeicNumMotor = v[QStringLiteral("nMotor")];
            item->VeicAnoModelo = UImportarNFe_Inteiro(v[QStringLiteral("anoMod")]);
            item->VeicAnoFabricacao = UImportarNFe_Inteiro(v[QStringLiteral("anoFab")]);
            item->VeicTpPintura = v[QStringLiteral("tpPint")];
            item->VeicTpVeiculo = UImportarNFe_Inteiro(v[QStringLiteral("tpVeic")]);
            item->VeicEspecieVeiculo = UImportarNFe_Inteiro(v[QStringLiteral("espVeic")]);
            item->VeicLotacao = UImportarNFe_Inteiro(v[QStringLiteral("lota")]);
        }
        const TRegistroTxt &ic = it.Icms;
        const QString csosn = ic[QStringLiteral("CSOSN")].trimmed();
        if (!csosn.isEmpty()) {
            item->CstIcms = csosn.rightJustified(3, QLatin1Char('0'));
            item->PIcms = UImportarNFe_Moeda(ic[QStringLiteral("pCredSN")]);
            item->VIcms = UImportarNFe_Moeda(ic[QStringLiteral("vCredICMSSN")]);
        } else if (ic.Tem()) {
            item->CstIcms = ic[QStringLiteral("CST")].trimmed().rightJustified(3, QLatin1Char('0'));
            item->PIcms = UImportarNFe_Moeda(ic[QStringLiteral("pICMS")]);
            item->VIcms = UImportarNFe_Moeda(ic[QStringLiteral("vICMS")]);
        }
        item->Orig = UImportarNFe_Inteiro(ic[QStringLiteral("orig")]);
        item->PRedicms = UImportarNFe_Moeda(ic[QStringLiteral("pRedBC")]);
        item->BcIcms = UImportarNFe_Moeda(ic[QStringLiteral("vBC")]);
        item->PAgrIcmsSt = UImportarNFe_Moeda(ic[QStringLiteral("pMVAST")]);
        item->PRedicmsSt = UImportarNFe_Moeda(ic[QStringLiteral("pRedBCST")]);
        item->BcIcmsSt = UImportarNFe_Moeda(ic[QStringLiteral("vBCST")]);
        item->PIcmsSt = UImportarNFe_Moeda(ic[QStringLiteral("pICMSST")]);
        item->VIcmsSt = UImportarNFe_Moeda(ic[QStringLiteral("vICMSST")]);
        item->PFCPUFDest = UImportarNFe_Moeda(it.IcmsUfDest[QStringLiteral("pFCPUFDest")]);
        item->PICMSUFDest = UImportarNFe_Moeda(it.IcmsUfDest[QStringLiteral("pICMSUFDest")]);
        if (it.IpiCst.Tem()) {
            item->CstIpi = it.IpiCst[QStringLiteral("CST")].trimmed().rightJustified(2, QLatin1Char('0'));
        }
        item->BcIpi = UImportarNFe_Moeda(it.IpiTrib[QStringLiteral("vBC")]);
        item->PIpi = UImportarNFe_Moeda(it.IpiTrib[QStringLiteral("pIPI")]);
        item->VIpi = UImportarNFe_Moeda(it.IpiCst[QStringLiteral("vIPI")]);
        item->bcII = UImportarNFe_Moeda(it.II[QStringLiteral("vBC")]);
        item->vDespAdu = UImportarNFe_Moeda(it.II[QStringLiteral("vDespAdu")]);
        item->vII = UImportarNFe_Moeda(it.II[QStringLiteral("vII")]);
        item->vIOF = UImportarNFe_Moeda(it.II[QStringLiteral("vIOF")]);
        if (it.Pis.Tem()) {
            item->CstPis = it.Pis[QStringLiteral("CST")].trimmed().rightJustified(2, QLatin1Char('0'));
        }
        item->BcPis = UImportarNFe_Moeda(it.Pis[QStringLiteral("vBC")]);
        item->PPis = UImportarNFe_Moeda(it.Pis[QStringLiteral("pPIS")]);
        item->VPis = UImportarNFe_Moeda(it.Pis[QStringLiteral("vPIS")]);
        if (it.Cofins.Tem()) {
            item->CstCofins = it.Cofins[QStringLiteral("CST")].trimmed().rightJustified(2, QLatin1Char('0'));
        }
        item->BcCofins = UImportarNFe_Moeda(it.Cofins[QStringLiteral("vBC")]);
        item->PCofins = UImportarNFe_Moeda(it.Cofins[QStringLiteral("pCOFINS")]);
        item->VCofins = UImportarNFe_Moeda(it.Cofins[QStringLiteral("vCOFINS")]);
        item->InfAdicionais = it.H[QStringLiteral("infAdProd")];
        m.Itens.Add(item.release());
    }

    const TRegistroTxt &t = n.Total;
    m.TotalBruto = UImportarNFe_Moeda(t[QStringLiteral("vProd")]);
    m.ValDesconto = UImportarNFe_Moeda(t[QStringLiteral("vDesc")]);
    m.ValOutrasDespesas = UImportarNFe_Moeda(t[QStringLiteral("vOutro")]);
    m.ValFrete = UImportarNFe_Moeda(t[QStringLiteral("vFrete")]);
    m.ValSeguro = UImportarNFe_Moeda(t[QStringLiteral("vSeg")]);
    m.BcIcms = UImportarNFe_Moeda(t[QStringLiteral("vBC")]);
    m.ValIcms = UImportarNFe_Moeda(t[QStringLiteral("vICMS")]);
    m.BcIcmsSt = UImportarNFe_Moeda(t[QStringLiteral("vBCST")]);
    m.ValIcmsSt = UImportarNFe_Moeda(t[QStringLiteral("vST")]);
    m.ValPis = UImportarNFe_Moeda(t[QStringLiteral("vPIS")]);
    m.ValCofins = UImportarNFe_Moeda(t[QStringLiteral("vCOFINS")]);
    m.ValIpi = UImportarNFe_Moeda(t[QStringLiteral("vIPI")]);
    m.ValII = UImportarNFe_Moeda(t[QStringLiteral("vII")]);
    m.TotalLiquido = UImportarNFe_Moeda(t[QStringLiteral("vNF")]);

    fBlo->SetModo(saida ? mmSaida : mmEntrada);
    fBlo->SetTipo(tnNFe);
    fBlo->SetFinalidade(TFinNFe::Normal);
    const TReturnBoolean g = fBlo->Gravar();
    if (g.HasError) {
        result.Mensage = QStringLiteral("Nota ") + nNF + QStringLiteral(": ") + g.Mensage;
        return result;
    }
    // The file's key is what a second import of the file is recognised by.
    if (!chave.isEmpty()) {
        QSqlQuery q = P::NovaConsulta(*fConexao);
        P::Preparar(q, QStringLiteral("UPDATE movimentacao SET chaveNFe = :chave WHERE idMovimentacao = :id"));
        q.bindValue(QStringLiteral(":chave"), chave);
        q.bindValue(QStringLiteral(":id"), m.IdMovimentacao);
        P::Executar(q);
    }
    result.HasError = false;
    result.Value = true;
    result.Mensage = QStringLiteral("Nota ") + QString::number(m.NumNf) + QStringLiteral(" (ID: ") +
                     QString::number(m.IdMovimentacao) + QStringLiteral(")");
    return result;
}

int TImportarNFe::LocalizarNatureza(const TNotaTxt &n)
{
    TNatOpBlo blo(fConexao);
    const QString descricao = n.B[QStringLiteral("natOp")].trimmed();
    if (descricao.isEmpty()) {
        throw Exception(QStringLiteral("Nota sem natureza de operação."));
    }
    if (auto r = blo.SelectByDescricao(descricao)) {
        return r->IdNatOp;
    }
    blo.Clear();
    blo.Registro()->Descricao = descricao;
    blo.Registro()->AlteraProduto = QStringLiteral("S");
    blo.Registro()->Tipo =
        n.B[QStringLiteral("tpNF")].trimmed() == QLatin1String("1") ? QStringLiteral("S") : QStringLiteral("E");
    blo.Gravar();
    return blo.Registro()->IdNatOp;
}

void TImportarNFe::LocalizarAidf(const TNotaTxt &n)
{
    TAidfsBlo blo(fConexao);
    TMovimentacao &m = *fBlo->Registro();
    std::unique_ptr<TAidfDto> a = blo.SelectByAidf(QStringLiteral("NFe"));
    if (!a) {
        blo.Clear();
        TAidfDto &r = *blo.Registro();
        const QDate hoje = QDate::currentDate();
        r.Aidf = QStringLiteral("NFE");
        r.Especie = QStringLiteral("NFE");
        r.DtInicio = QDate(hoje.year(), 1, 1);
        r.DtFim = QDate(hoje.addMonths(120).year(), 12, 31);
        r.NumInicial = 1;
        r.NumFinal = 999999;
        r.Serie = QString::number(UImportarNFe_Inteiro(n.B[QStringLiteral("serie")]));
        r.UltimoNumero = UImportarNFe_Inteiro(n.B[QStringLiteral("nNF")]);
        blo.Gravar();
        a = std::make_unique<TAidfDto>(r);
    }
    m.IdAidf = a->IdAidf;
    m.Especie = a->Especie;
    m.Aidf = a->Aidf;
}

int TImportarNFe::LocalizarPessoa(const TNotaTxt &n, bool saida)
{
    const QString documento = UImportarNFe_Documento(n.DestDoc);
    if (documento.isEmpty()) {
        return 0; // a consumer without a document
    }
    TPessoasBlo blo(fConexao);
    if (auto p = blo.SelectByCpfCnpj(documento)) {
        return p->Idpessoa();
    }
    blo.Clear();
    TPessoaDto &p = *blo.dto();
    const QString nao = QStringLiteral("N");
    p.Tpcliente = saida ? QStringLiteral("S") : nao;
    p.Tpfornecedor = saida ? nao : QStringLiteral("S");
    p.Tptransportador = p.Tpfuncionario = p.Tpvendedor = p.Tpcredenciada = p.Tpbeneficiario = p.Tpfinanceira = nao;
    p.Status = QStringLiteral("A");
    p.Razaosocial = p.Nomefantasia = n.Dest[QStringLiteral("xNome")];
    p.Cpfcnpj = documento;
    p.Rgie = n.Dest[QStringLiteral("IE")];
    p.Im = n.Dest[QStringLiteral("IM")];
    const TRegistroTxt &e = n.DestEnder;
    p.Codpais = e[QStringLiteral("cPais")].trimmed();
    p.Codcidade = e[QStringLiteral("cMun")].trimmed();
    p.Cep = e[QStringLiteral("CEP")].trimmed();
    p.Uf = e[QStringLiteral("UF")];
    p.Cidade = e[QStringLiteral("xMun")];
    p.Bairro = e[QStringLiteral("xBairro")];
    p.Logradouro = e[QStringLiteral("xLgr")];
    p.Numero = e[QStringLiteral("nro")];
    p.Complemento = e[QStringLiteral("xCpl")];
    p.Tel = e[QStringLiteral("fone")];
    p.Email = n.Dest[QStringLiteral("email")];
    p.Tipo = documento.size() == 11 ? QStringLiteral("F") : QStringLiteral("J");
    blo.Gravar();
    return p.Idpessoa();
}

int TImportarNFe::LocalizarTransportador(const TNotaTxt &n)
{
    const QString documento = UImportarNFe_Documento(n.TranspDoc);
    TPessoasBlo blo(fConexao);
    if (auto p = blo.SelectByCpfCnpj(documento)) {
        return p->Idpessoa();
    }
    blo.Clear();
    TPessoaDto &p = *blo.dto();
    const QString nao = QStringLiteral("N");
    p.Tptransportador = QStringLiteral("S");
    p.Tpcliente = p.Tpfornecedor = p.Tpfuncionario = p.Tpvendedor = p.Tpcredenciada = p.Tpbeneficiario =
        p.Tpfinanceira = nao;
    p.Status = QStringLiteral("A");
    p.Razaosocial = p.Nomefantasia = n.Transporta[QStringLiteral("xNome")];
    p.Cpfcnpj = documento;
    p.Rgie = n.Transporta[QStringLiteral("IE")];
    p.Placaveiculo = n.Veiculo[QStringLiteral("placa")];
    p.Ufveiculo = n.Veiculo[QStringLiteral("UF")];
    p.Rntc = n.Veiculo[QStringLiteral("RNTC")];
    p.Tipo = documento.size() == 11 ? QStringLiteral("F") : QStringLiteral("J");
    blo.Gravar();
    return p.Idpessoa();
}

qint64 TImportarNFe::LocalizarProduto(const TItemTxt &item, bool saida)
{
    const TRegistroTxt &p = item.I;
    bool ok = false;
    const qint64 id = p[QStringLiteral("cProd")].trimmed().toLongLong(&ok);
    if (!ok || id <= 0) {
        throw Exception(QStringLiteral("O código do produto \"%1\" não é um número.").arg(p[QStringLiteral("cProd")]));
    }
    uBloProdutos::TProdutosBlo blo(fConexao);
    if (blo.SelectById(id)) {
        return id;
    }
    blo.Clear();
    TProdutoDto &r = *blo.Registro();
    QSqlQuery q = P::NovaConsulta(*fConexao);
    P::Executar(q, QStringLiteral("SELECT idgrupoProduto FROM grupo_produtos ORDER BY idgrupoProduto LIMIT 1"));
    r.ID = id;
    r.idgrupoProduto = q.next() ? q.value(0).toInt() : 0;
    r.status = QStringLiteral("A");
    r.ncm = p[QStringLiteral("NCM")].trimmed();
    r.cest = item.Cest[QStringLiteral("CEST")].trimmed();
    r.dtCadastro = r.dtAtualizacao = QDate::currentDate();
    r.nome = p[QStringLiteral("xProd")];
    QString un = p[QStringLiteral("uCom")].trimmed();
    bool conhecida = false;
    for (const TUnidadeMedida &u : UnidadesMedida) {
        conhecida = conhecida || un.toUpper() == QString::fromUtf8(u.Codigo);
    }
    r.un = conhecida ? un : QStringLiteral("UN");
    r.Manufatura = QStringLiteral("T");
    r.IAT = QStringLiteral("A");
    r.cargaBalanca = QStringLiteral("N");
    r.automatico = QStringLiteral("N");
    r.valVenda = UImportarNFe_Moeda(p[QStringLiteral("vUnCom")]);
    const TRegistroTxt &ic = item.Icms;
    const QString cst = ic[QStringLiteral("CSOSN")].trimmed().isEmpty() ? ic[QStringLiteral("CST")].trimmed()
                                                                        : ic[QStringLiteral("CSOSN")].trimmed();
    const QString cstIpi = item.IpiCst[QStringLiteral("CST")].trimmed();
    const QString cstPis = item.Pis[QStringLiteral("CST")].trimmed();
    const QString cstCofins = item.Cofins[QStringLiteral("CST")].trimmed();
    const auto v = [](const TRegistroTxt &g, const char *c) { return UImportarNFe_Moeda(g[QLatin1String(c)]); };
    if (saida) {
        r.cstICMS = cst;
        r.PercentRedICMS = v(ic, "pRedBC");
        r.PercentICMS = v(ic, "pICMS");
        r.PercentAgrICMSST = v(ic, "pMVAST");
        r.PercentRedICMSST = v(ic, "pRedBCST");
        r.PercentICMSST = v(ic, "pICMSST");
        r.cstIPI = cstIpi;
        r.PercentIPI = v(item.IpiTrib, "pIPI");
        r.cstPIS = cstPis;
        r.PercentPIS = v(item.Pis, "pPIS");
        r.cstCOFINS = cstCofins;
        r.PercentCOFINS = v(item.Cofins, "pCOFINS");
    } else {
        r.cstICMSEnt = cst;
        r.pRedICMSEnt = v(ic, "pRedBC");
        r.pICMSEnt = v(ic, "pICMS");
        r.pAgrICMSSTEnt = v(ic, "pMVAST");
        r.pRedICMSSTEnt = v(ic, "pRedBCST");
        r.pICMSSTEnt = v(ic, "pICMSST");
        r.cstIPIEnt = cstIpi;
        r.pIPIEnt = v(item.IpiTrib, "pIPI");
        r.cstPISEnt = cstPis;
        r.pPISEnt = v(item.Pis, "pPIS");
        r.cstCOFINSEnt = cstCofins;
        r.pCOFINSEnt = v(item.Cofins, "pCOFINS");
    }
    blo.Gravar(true);
    return id;
}

void TImportarNFe::VincularCfopNatureza(const QString &cfop, int idNatOp)
{
    QSqlQuery q = P::NovaConsulta(*fConexao);
    // A CFOP is linked to the imported nature only while no nature has it: one the shop's natures
    // already use stays theirs, or their notes would find no CFOP of their own.
    P::Preparar(q, QStringLiteral("UPDATE cfops SET idNatOp = :idNatOp WHERE codCfop = :codCfop AND "
                                  "(idNatOp IS NULL OR idNatOp = 0 OR idNatOp NOT IN (SELECT idNatOp FROM nat_op))"));
    q.bindValue(QStringLiteral(":idNatOp"), idNatOp);
    q.bindValue(QStringLiteral(":codCfop"), cfop);
    P::Executar(q);
}
